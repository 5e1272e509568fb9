// Perft: leaf counts of the legal move tree.
#pragma once

#include <cstdint>

uint64_t perft(int depth);

// Console command "perft N": counts from the start position, depth by depth.
void perft_command(const char *line);
