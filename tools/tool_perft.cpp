#include <cstdio>

#include "tools/tool.h"

int tool_perft(int, char **) { fprintf(stderr, "perft: not built yet\n"); return 2; }
int tool_divide(int, char **) { fprintf(stderr, "divide: not built yet\n"); return 2; }
int tool_moves(int, char **) { fprintf(stderr, "moves: not built yet\n"); return 2; }
int tool_key(int, char **) { fprintf(stderr, "key: not built yet\n"); return 2; }
