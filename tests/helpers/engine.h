// The engine inside the test process: its tables made once, a position set
// up as a new game, moves played as the drivers play them, and the shared
// tables checked. Tests of the real binary use process.h and engine_session.h.
#pragma once

#include <string>

#include "board/position.h"
#include "search/limits.h"

// Key tables filled and small tables allocated, once per test process; the
// searches print xboard's lines, as in the engine's console.
void engine_init();

// The limits of a search to a fixed depth with no clock, as sd asks for it.
inline SearchLimits depth_limits(int depth, int mode = THINK) {
    SearchLimits limits;
    limits.mode = mode;
    limits.depth = depth;
    return limits;
}

// Sets up a position and starts a new game on it, or fails the current test.
void setup_or_fail(const char *fen);

// Plays a move given in coordinates (e2e4; a pawn reaching the last rank
// becomes a queen) as the protocol driver plays a game move: true when the
// move was legal and made.
bool play_coordinates(const char *text);
inline bool play_coordinates(const std::string &text) { return play_coordinates(text.c_str()); }

// True when the move (squares and type) is a legal move of the position; the
// position is left as it was.
bool is_legal_now(const Move &m);

// Fill the transposition table and every thread's evaluation cache with
// garbage / check that every byte of them is zero.
void poison_tables_for_test();
bool tables_are_zero_for_test();
