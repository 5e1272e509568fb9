// The console's benchmark and test suite, and the bench of the command line
// that match runners and OpenBench workers run.
#pragma once

#include <cstdint>

#include "board/position.h"

void bench_command(const char *line);
void test_command(const char *line);

// The test command's positions, which kestrun-tool searches too.
int test_position_count();
const char *test_position(int i);

// The command-line bench: the bench position and then the 25 positions of
// test, each searched to a fixed depth after a fresh setup (both tables
// cleared) as the engine's own move is searched, without book, clock or
// weakened level. With one thread the nodes of each search are the same on
// every run and every machine for the same source: the search signature
// (tests/data/search_signature.txt) holds them at the default depth, and
// their sum is the bench number.
constexpr int BENCH_DEPTH = 10;
int bench_search_count();
const char *bench_search_position(int i);

struct BenchSearch {
    int64_t nodes;   // of all threads
    int ms;
    Move best;
};
// Searches position i (0 .. bench_search_count() - 1) to the depth, printing
// nothing, with the tables and threads as they are.
BenchSearch bench_search(int i, int depth);

// kestrun bench [DEPTH [THREADS [HASH]]]: the searches with a table of HASH
// megabytes, one line each, then "Bench: N nodes S nps". Reads no
// configuration and no input. Returns the exit status: 0, 1 when the tables
// cannot be had, 2 for a bad argument.
int command_line_bench(int argc, char **argv);
