// The DLL's allocation functions. The DLL allocates only through the
// non-throwing forms and never throws; the C++ runtime's own non-throwing new
// catches a bad_alloc from the throwing one, which would link in the whole
// exception runtime and the POSIX thread library it locks with.
#include <cstdlib>
#include <new>

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
