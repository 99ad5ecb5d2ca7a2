/*
 * Counts operator new calls per thread: the switch and the total are both thread-local, so threads
 * neither disturb each other nor need a lock.
 */
#include "testsupport/AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool counting = false;
thread_local uint64_t counted = 0;

}  // namespace

// The total is not reset; a measurement takes the difference of two readings.
void CountAllocations(bool on) { counting = on; }
uint64_t AllocationsCounted() { return counted; }

void* operator new(size_t size) {
    if (counting) ++counted;
    // malloc(0) may return null, which would look like exhausted memory, so zero asks for one
    // byte.
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
