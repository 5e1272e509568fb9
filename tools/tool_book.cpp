#include <cstdio>

#include "tools/tool.h"

int tool_book(int, char **) { fprintf(stderr, "book: not built yet\n"); return 2; }
