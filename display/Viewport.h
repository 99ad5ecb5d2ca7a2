#pragma once

#include <cstdint>

// Viewport and perspective projection for a client area of this size; leaves
// the model-view matrix current and at the identity. UI thread, context current.
void ResizeViewport(int32_t width, int32_t height);
