// The textured scenes' preparation step, in which a bitmap file becomes an
// OpenGL texture, and the texture's release. UI thread, inside a frame, with
// the display's rendering context current.
#pragma once

#include <cstdint>

// Loads the bitmap at `path` (relative to the working directory) into the
// texture named by `texture`, generating that name only while the field holds
// 0, so a scene that retries every frame reuses one name. True when the
// texture has been filled; false, silently, when the file is missing, is not a
// sound bitmap, or the upload fails. The texture is left bound to
// GL_TEXTURE_2D on success; the loader deletes nothing (ReleaseBitmapTexture
// does, when the scene ends).
bool LoadBitmapTexture(const char* path, uint32_t& texture);

// Deletes the texture in `texture`, if any, when its scene ends. Every new
// scene loads its own copy, so a rendering context that outlives many mode
// changes would otherwise keep every copy it ever loaded.
void ReleaseBitmapTexture(uint32_t& texture);
