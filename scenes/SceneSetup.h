#pragma once

enum class Texturing { Off, On };
enum class DepthTest { Off, On };

// The OpenGL state every scene's construction sets, in this order: texturing
// (if on), smooth shading, a black clear colour (alpha 0.5 when textured; the
// clear colour is replaced by ClearToBackground in every frame), clear depth 1,
// the depth test (if on) letting a later fragment at the same depth win, and
// nicest perspective correction. The base destruction restores what was before.
void SetSceneState(Texturing texturing, DepthTest depthTest);
