#include <cstdio>

#include "tools/tool.h"

int tool_eval(int, char **) { fprintf(stderr, "eval: not built yet\n"); return 2; }
