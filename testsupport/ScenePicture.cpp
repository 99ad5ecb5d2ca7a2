/*
 * Reads back what OpenGL drew, and needs a current context. CapturePoints collects vertices in
 * window coordinates and maps them back to scene units, while PixelAtScenePoint maps a scene
 * position forward to a pixel. Both use the projection and viewport in force at that moment; for
 * CapturePoints that is after `draw` has run.
 */
#include "testsupport/ScenePicture.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The matrices that map the plane z = -6 to the window.
struct PlaneView {
    GLdouble modelView[16];
    GLdouble projection[16];
    GLint viewport[4];
};

// With this translation, z = 0 passed to gluProject means the plane z = -6. The modelview matrix
// is restored, but the matrix mode stays GL_MODELVIEW.
PlaneView CurrentPlaneView() {
    PlaneView view;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -6.0f);
    glGetDoublev(GL_MODELVIEW_MATRIX, view.modelView);
    glPopMatrix();
    glGetDoublev(GL_PROJECTION_MATRIX, view.projection);
    glGetIntegerv(GL_VIEWPORT, view.viewport);
    return view;
}

// Enough for 1000 particles of five points: a token and seven values each.
constexpr int kFeedbackCapacity = 1000 * 5 * 8 + 64;
constexpr int kPointRecordSize = 8;

}  // namespace

std::vector<DrawnPoint> CapturePoints(const std::function<void()>& draw) {
    std::vector<GLfloat> buffer(kFeedbackCapacity);
    // The buffer must be given before feedback mode is entered, or OpenGL reports an error.
    glFeedbackBuffer(kFeedbackCapacity, GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, negative if they did not fit.
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<DrawnPoint> points;
    if (used < 0) {
        ADD_FAILURE() << "the feedback buffer overflowed";
        return points;
    }
    const PlaneView view = CurrentPlaneView();
    // A point's record has a fixed size, so the step is right only while every token is a point;
    // the check below stops at the first other one.
    for (GLint at = 0; at < used; at += kPointRecordSize) {
        if (buffer[at] != GL_POINT_TOKEN) {
            ADD_FAILURE() << "feedback holds something other than points: token " << buffer[at];
            return points;
        }
        const GLfloat* vertex = &buffer[at + 1];  // x, y, z, then r, g, b, a
        DrawnPoint point{};
        GLdouble z;
        gluUnProject(vertex[0], vertex[1], vertex[2], view.modelView, view.projection, view.viewport, &point.x,
                     &point.y, &z);
        point.r = vertex[3];
        point.g = vertex[4];
        point.b = vertex[5];
        points.push_back(point);
    }
    return points;
}

Rgb PixelAtScenePoint(const GlTestContext& gl, double x, double y) {
    const PlaneView view = CurrentPlaneView();
    GLdouble windowX, windowY, windowZ;
    gluProject(x, y, 0.0, view.modelView, view.projection, view.viewport, &windowX, &windowY, &windowZ);
    return gl.PixelAt(static_cast<int>(std::floor(windowX)), static_cast<int>(std::floor(windowY)));
}
