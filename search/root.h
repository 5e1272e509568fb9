// The root search: book, iterative deepening, and the lines it finds
// (search/report.h tells them).
#pragma once

#include "board/position.h"
#include "search/limits.h"
#include "search/report.h"

// Finds the move the limits ask for (their mode: THINK, PONDER or ANALYZE);
// returns no_move when no iteration ran or the position has no legal move.
// Row 0 of the principal variation then begins with the move returned when
// the search found one (a book move stands there alone), so that its second
// move is the reply the engine expects. The limits stay untouched, and must
// live until the search returns.
Move root_search(const SearchLimits &limits);

// Readies what a search from the current position starts from: the mode, the
// clock and its polling rate, the node count, the move-ordering tables and the
// root's material. root_search calls it; tests of the searches below the root
// too.
void set_up_search(const SearchLimits &limits);

// The opponent played the move a PONDER search expected: the search goes on
// as the THINK search for the engine's move, on the clock of its limits
// starting now.
void ponder_hit();
