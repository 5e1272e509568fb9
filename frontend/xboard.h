// The xboard protocol driver: the engine's conversation with a GUI.
#pragma once

#include "board/position.h"

extern int ponder_enabled;   // 1 after hard, 0 after easy
extern int ponder_pending;   // 1 after an engine move until one ponder search has run
extern Move hint_move;       // the move the last search expects next, or no_move
extern char ics_host[256];   // the host named by the ics command (read by nobody else)

// What a pondering or analysing search asks of the input (see
// input_stops_search): pondering ends at any line or the end of input;
// analysis drops "." and blank lines and stops for anything else.
int xboard_input_stops_search(int mode);

// Runs the protocol until quit or the end of input.
void run_xboard();

struct SearchLimits;

// For the tests of the clock commands: runs one protocol line as the loop
// does between searches (no search starts from it), and tells what the
// engine's next move would be searched with.
void xboard_run_line(const char *line);
SearchLimits xboard_move_limits();
