/*
 * Holds move-ordering memory per thread, so parallel searches update it without locks.
 */
#include "board/killers.h"

thread_local Move mate_killer[MAX_PLY];
thread_local Move killer1[MAX_PLY];
thread_local Move killer2[MAX_PLY];
thread_local int history[64][64];
