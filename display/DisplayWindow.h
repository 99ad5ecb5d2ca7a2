// Making and unmaking the display window. UI thread only.
#pragma once

#include <windows.h>

#include <cstdint>

// The window's title, shared by both callers of creation.
extern const char kDisplayTitle[];

// Opens the display: class, optional full-screen mode, window, pixel format,
// rendering context (left current), 20 ms timer. On failure the user has been
// told why in a message box, what was built is torn down, and it returns false.
bool CreateDisplayWindow(const char* title, int32_t width, int32_t height, int32_t colorBits, bool fullscreen);

// Tears down whatever part of the display exists, in the reverse order of
// creation; each failed release is reported and passed over. Leaves `active`,
// `sceneReady`, the scene, the keys and the drawn machine to the caller.
void DestroyDisplayWindow();

// The pixel-format request every creation makes. Its colour and depth are
// filled by the first creation that obtains a window, and then kept.
const PIXELFORMATDESCRIPTOR& DisplayPixelFormat();
