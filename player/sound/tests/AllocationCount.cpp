#include "player/sound/tests/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> liveBytes{0}, peakBytes{0};
constexpr size_t kSizeHeader = 16;  // before each block, keeping malloc's alignment

}  // namespace

// The program's own operator new and delete, which the C++ runtime's new[],
// nothrow new and their deletes call too.
void* operator new(size_t size) {
    auto* block = static_cast<char*>(std::malloc(size + kSizeHeader));
    if (!block) throw std::bad_alloc();
    *reinterpret_cast<size_t*>(block) = size;
    const size_t live = liveBytes += size;
    for (size_t peak = peakBytes; live > peak && !peakBytes.compare_exchange_weak(peak, live);) {
    }
    return block + kSizeHeader;
}

void operator delete(void* memory) noexcept {
    if (!memory) return;
    char* block = static_cast<char*>(memory) - kSizeHeader;
    liveBytes -= *reinterpret_cast<size_t*>(block);
    std::free(block);
}

void operator delete(void* memory, size_t) noexcept { operator delete(memory); }

namespace player::sound::testing {

size_t LiveBytes() { return liveBytes; }
size_t PeakBytes() { return peakBytes; }
void StartPeak() { peakBytes = liveBytes.load(); }

}  // namespace player::sound::testing
