/*
 * Both commands ignore their line and return at once, printing nothing.
 */
#include "frontend/bench.h"

void bench_command(const char *) {}
void test_command(const char *) {}
