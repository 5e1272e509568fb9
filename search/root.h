// The root search: book, iterative deepening, thinking output.
#pragma once

#include "board/position.h"
#include "search/limits.h"

// Finds the move the limits ask for (their mode: THINK, PONDER or ANALYZE);
// returns no_move when no iteration ran or the position has no legal move.
// The limits stay untouched, and must live until the search returns.
Move root_search(const SearchLimits &limits);

// Readies what a search from the current position starts from: the mode, the
// clock and its polling rate, the node count, the move-ordering tables and the
// root's material. root_search calls it; tests of the searches below the root
// too.
void set_up_search(const SearchLimits &limits);

// Prints "iteration score centiseconds nodes " and row 0 of the principal
// variation, every field followed by a blank, and flushes standard output. A
// score on the bitbases' scale is followed by what it means, for example
// "(bitbase win in 23 plies) ".
void print_thinking_line(int iteration, int score);

// What the root search tells the interface, in the protocol's own words. The
// xboard forms are in force unless a driver puts its own here.
struct SearchReport {
    // before the search: the mode line of a THINK or PONDER search
    void (*search_started)(int mode);
    // after every pass that found a variation (row 0 of pv): its score, and
    // the bound it is (HASH_EXACT, or HASH_LOWER for a pass that failed high
    // after an earlier move had raised alpha); may set stop_request to end
    // the search there
    void (*pass_finished)(int iteration, int score, int bound);
};
extern const SearchReport XBOARD_REPORT;
extern const SearchReport *search_report;

// The opponent played the move a PONDER search expected: the search goes on
// as the THINK search for the engine's move, on the clock of its limits
// starting now.
void ponder_hit();
