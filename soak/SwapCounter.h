// Counts the frames a machine library shows: its import of SwapBuffers is
// pointed at a counter that calls the real function. Lets the soak see that
// frames keep coming without reading the library's state.
#pragma once

#include <windows.h>

namespace soak {

// Redirects `library`'s SwapBuffers import; false when it has none.
bool CountSwapBuffers(HMODULE library);

// Calls of SwapBuffers by the library so far. Written on the thread that
// draws (the UI thread); read on any.
long SwapBuffersCalls();

}  // namespace soak
