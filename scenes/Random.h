// The scenes draw their random numbers from the C library's rand(), seeded
// with srand(). Every scaling constant they use (2/32767, 1/32767, ...) maps
// the range 0 to 32767 onto the wanted interval, so a different range would
// silently change every picture.
#pragma once

#include <cstdlib>

static_assert(RAND_MAX == 32767, "the scenes need rand() with the range 0 to 32767");
