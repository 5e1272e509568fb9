// The console's benchmark and test suite.
#pragma once

void bench_command(const char *line);
void test_command(const char *line);

// The built-in positions, for the search's own tests and benchmark script.
const char *bench_position();
int test_position_count();
const char *test_position(int i);
