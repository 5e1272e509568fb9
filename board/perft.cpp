#include "board/perft.h"

uint64_t perft(int) { return 0; }

void perft_command(const char *) {}
