// Counts the allocations operator new makes on one thread, for the tests and
// the benchmark that hold the tick thread to none. A program that links this
// unit has its global operator new and delete replaced by ones that count
// (and otherwise call malloc and free).
#pragma once

#include <cstdint>

// The calling thread's allocations are counted while `on`.
void CountAllocations(bool on);
// How many the calling thread has made while counted.
uint64_t AllocationsCounted();
