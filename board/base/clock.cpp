/*
 * Reads the wall clock as wrapping 32-bit milliseconds and subtracts such readings modulo 2^32.
 */
#include "board/base/clock.h"

#include <sys/time.h>

#include <cstdint>

#include "board/base/units.h"

constexpr int US_PER_MS = 1000;

int read_clock_ms() {
    timeval now;
    gettimeofday(&now, nullptr);
    // unsigned, so that the wrap is defined
    const uint32_t ms = uint32_t(now.tv_sec) * uint32_t(MS_PER_SECOND) + uint32_t(now.tv_usec / US_PER_MS);
    return int(ms);
}

// From 2147483647 to -2147483648, one tick later, gives 1.
int clock_difference(int later, int earlier) { return int(uint32_t(later) - uint32_t(earlier)); }
