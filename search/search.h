// The main search below the root: principal-variation alpha-beta with null
// move, razoring, reductions, extensions and draw detection.
#pragma once

#include "board/position.h"

constexpr int ONE_PLY = 8;   // depths count eighths of a ply

// Depth in eighths of a ply. allow_null is 0 right below a null move.
int search(int alpha, int beta, int depth, int allow_null);

// 1 when the side to move's king is attacked.
int side_in_check();

// Ordering memory of a move that raised alpha: its history counter grows by
// the depth in plies.
void note_alpha_raise(const Move &m, int plies);

// Killer memory of a move that reached beta, called with the move taken back.
void note_cut_off(const Move &m, int score);
