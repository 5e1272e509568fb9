#include "board/killers.h"

Move mate_killer[MAX_PLY];
Move killer1[MAX_PLY];
Move killer2[MAX_PLY];
int history[64][64];
