// The main search below the root: principal-variation alpha-beta with null
// move, razoring, reductions, extensions and draw detection.
#pragma once

#include "board/position.h"

constexpr int ONE_PLY = 8;   // depths count eighths of a ply

// Depth in eighths of a ply. allow_null is 0 right below a null move.
int search(int alpha, int beta, int depth, int allow_null);

// Searches the move m just made, the legal-th of a node with window
// (alpha, beta), depth and extension, and returns its score for the side
// that made it. The first move gets the full window; a later one a null
// window first and the full window again only when it lands inside. A late
// quiet move with a poor history is searched shallower first, and (when
// may_go_deeper) the latest of them with the poorest history, while much
// material is left, shallower still. A move left at the frontier without
// giving check is answered by a quiescence search.
int search_made_move(const Move &m, int alpha, int beta, int depth, int extension, int legal, bool gives_check,
                     bool may_go_deeper);

// Ordering memory of a move that raised alpha: its history counter grows by
// the depth in plies.
void note_alpha_raise(const Move &m, int plies);

// Killer memory of a move that reached beta, called with the move taken back.
void note_cut_off(const Move &m, int score);
