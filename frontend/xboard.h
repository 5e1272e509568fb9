// The xboard protocol driver: the engine's conversation with a GUI.
#pragma once

#include "board/position.h"

extern int ponder_enabled;   // 1 after hard, 0 after easy
extern int ponder_pending;   // 1 after an engine move until one ponder search has run
extern Move hint_move;       // the move the last search expects next, or no_move
extern char ics_host[256];   // the host named by the ics command (read by nobody else)

// Runs the protocol until quit or the end of input.
void run_xboard();
