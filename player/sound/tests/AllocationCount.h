// Every allocation through new of the test program that links
// AllocationCount.cpp is counted, so that a test can tell the most memory its
// code held at once.
#pragma once

#include <cstddef>

namespace player::sound::testing {

// The bytes allocated and not yet freed.
size_t LiveBytes();
// The most bytes live at once since the last StartPeak().
size_t PeakBytes();
void StartPeak();

}  // namespace player::sound::testing
