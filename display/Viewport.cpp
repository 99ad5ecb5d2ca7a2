#include "display/Viewport.h"

#include <windows.h>
#include <GL/gl.h>
#include <GL/glu.h>

void ResizeViewport(int32_t width, int32_t height) {
    if (height == 0) height = 1;  // a minimised window reports 0 by 0
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The near plane is 0.1 rounded to single precision, then widened.
    gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height),
                   static_cast<double>(0.1f), 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
