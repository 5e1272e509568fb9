#include "frontend/xboard.h"

int ponder_pending;   // set by each engine move, cleared after one ponder search and by setup

void run_xboard() {}
