/*
 * Keeps one texture name through loading, per-frame retries and release, and gives derived scenes
 * a placement step that also binds it.
 */
#include "scenes/TexturedScene.h"

#include <windows.h>
#include <GL/gl.h>

#include "scenes/BitmapTexture.h"

TexturedScene::~TexturedScene() { ReleaseBitmapTexture(texture); }

bool TexturedScene::PrepareTexture() { return LoadBitmapTexture(bitmapPath_, texture); }

bool TexturedScene::ReadyToDraw() {
    if (!ready) ready = PrepareTexture();
    return ready;
}

void TexturedScene::PlaceModel(float depth, float angleX, float angleY, float angleZ) const {
    // Multiplies onto the current matrix, so the caller loads the identity first.
    glTranslatef(0.0f, 0.0f, depth);
    glRotatef(angleX, 1.0f, 0.0f, 0.0f);
    glRotatef(angleY, 0.0f, 1.0f, 0.0f);
    glRotatef(angleZ, 0.0f, 0.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
}
