// The search's memory of good moves (the principal variation here, killers and
// history in board/killers.h) and the small steps that turn it into a move order.
#pragma once

#include "board/killers.h"
#include "board/position.h"

constexpr int HASH_MOVE_BONUS = 20000000;     // lifts the hash move above everything generated
constexpr int PV_MOVE_BONUS = 10000000;       // lifts the previous principal variation's move
constexpr int MAX_HISTORY_LIMIT = 2000000;    // ceiling of max_history (the counters themselves are not capped)

// Each search thread's own, for one search: emptied when the thread starts it;
// row 0 of the main thread's variation is read by the drivers afterwards.
extern thread_local Move pv[MAX_PLY][MAX_PLY];     // row p: the variation found below the node at ply p, entries p, p + 1, ...
extern thread_local int pv_length[MAX_PLY];        // one past the last move of row p
extern thread_local int follow_pv;                 // 1 while the line searched is still the previous pass's variation
extern thread_local int max_history;               // largest history counter of this search, at most MAX_HISTORY_LIMIT

// Zero-fills pv, the killers and history and sets max_history to 0, as every
// root search does before it starts.
void reset_ordering_tables();

// Adds HASH_MOVE_BONUS to the first entry with the hash move's from and to
// squares and, while following the previous variation, PV_MOVE_BONUS to the
// entry of that variation's move at this ply (which keeps follow_pv set).
void boost_moves(int count, Move *list, Move hash_move);

// Moves the best-scored entry of list[i .. count - 1] to position i; of equal
// scores the earliest wins, and nothing moves when list[i] is already best.
void pick_move(int i, int count, Move *list);

// Makes `move` followed by the child's variation the variation of the current ply.
void update_pv(Move move);
