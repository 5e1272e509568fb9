// The root search: book, iterative deepening, thinking output.
#pragma once

#include "board/position.h"

// Finds the move for search_mode; returns no_move when no iteration ran or the
// position has no legal move.
Move root_search();

// Readies what a search from the current position starts from: the clock and
// its polling rate, the node count, the move-ordering tables and the root's
// material. root_search calls it; tests of the searches below the root too.
void set_up_search();

// Prints "iteration score centiseconds nodes " and row 0 of the principal
// variation, every field followed by a blank, and flushes standard output. A
// score on the bitbases' scale is followed by what it means, for example
// "(bitbase win in 23 plies) ".
void print_thinking_line(int iteration, int score);
