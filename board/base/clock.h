// The clock every timing in the engine reads: the search's limits, the
// thinking lines' times, perft and the tools.
#pragma once

// The wall clock in milliseconds, 32 bits that wrap about every 49 days: use
// differences only.
int read_clock_ms();

// later - earlier in milliseconds, right across a wrap.
int clock_difference(int later, int earlier);
