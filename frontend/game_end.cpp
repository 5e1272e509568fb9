#include "frontend/game_end.h"

int game_over;   // set when a result line is printed; only setup clears it
