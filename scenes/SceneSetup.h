#pragma once

// The OpenGL state of the untextured scenes, set once in their construction:
// smooth shading, a black clear colour, and depth testing that lets a later
// fragment at the same depth win. The base destruction restores what was before.
void SetSmoothDepthTestedState();
