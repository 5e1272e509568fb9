// What a search is asked to do: the one value every driver fills before it
// calls the root search. Time control alone turns it into a budget when the
// search starts (search/timecontrol.h).
#pragma once

#include <cstdint>

#include "board/position.h"

// why the root search runs
constexpr int THINK = 1;     // find and play the engine's move
constexpr int PONDER = 2;    // think on the opponent's time until told otherwise
constexpr int ANALYZE = 3;   // analyse until told to stop: no book, no clock

constexpr int NO_LIMIT = -1;   // a limit not given

struct SearchLimits {
    int mode = THINK;
    bool infinite = false;             // only a stop ends the search (an ANALYZE search; UCI's go infinite)
    int depth = NO_LIMIT;              // the deepest iteration the search may start
    int64_t nodes = NO_LIMIT;          // nodes of all threads
    int mate = NO_LIMIT;               // a mate in this many moves, once found, ends the search
    int move_time_ms = NO_LIMIT;       // think this long exactly, less the overhead
    int time_per_move_ms = NO_LIMIT;   // think this long at most; a steady score ends the search sooner

    // the clocks by colour (BLACK, WHITE), NO_LIMIT when not reported
    int time_ms[2] = {NO_LIMIT, NO_LIMIT};
    int increment_ms[2] = {0, 0};
    int moves_to_go = 0;           // moves until the next control, this one included; 0 when the clock is for the game
    bool control_begins = false;   // this move begins a control of moves_to_go moves: a plain share of the clock
    bool keep_clock_reserve = false;   // 1.2 s of the clock are never planned with nor used
    int overhead_ms = 0;           // the link's delays, taken off every clock and move time

    bool analysis = false;   // the interface analyses: never an answer from the book
    int multi_pv = 1;        // lines to find and report: the best move, or the best few (search/root.h)

    int node_rate = 0;   // when above 0 the search's clock runs on nodes: this many count as one second

    // when search_moves_count is above 0 the root searches only these
    // (from and to squares and type compared), and the book is not asked
    int search_moves_count = 0;
    Move search_moves[MAX_MOVES];
};
