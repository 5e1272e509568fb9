// The console's benchmark and test suite.
#pragma once

void bench_command(const char *line);
void test_command(const char *line);
