// Redirects this program's own imports, so that a test sees the calls its
// code makes into a system DLL (OpenGL's state calls, the waits on a lock)
// and passes each one on to the original.
#pragma once

// Replaces the address through which this program calls `function` of
// `library` (e.g. "opengl32.dll") with `replacement`; returns the address it
// held, or null when the program imports no such function.
void* RedirectImport(const char* library, const char* function, void* replacement);
