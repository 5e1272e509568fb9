// The small questions about generated moves that every folder above the
// board asks: is this one legal, which of a list is the move named, and the
// material that measures the game's phase.
#pragma once

#include "board/position.h"

// The same move: from and to squares and type.
inline bool same_move(const Move &a, const Move &b) { return a.from == b.from && a.to == b.to && a.type == b.type; }

// The same squares, whatever the type (a killer or hash move matches the
// generated move of the same squares).
inline bool same_squares(const Move &a, const Move &b) { return a.from == b.from && a.to == b.to; }

// Whether make_move accepts the generated move m; the position stays as it was.
bool try_move(const Move &m);

// Index of the first move of list that make_move accepts, -1 when there is
// none (mate or stalemate).
int first_legal(const Move *list, int count);

// Index of the move of list with m's squares and type, when make_move accepts
// it; else -1. play_legal leaves that move played.
int find_legal(const Move *list, int count, const Move &m);
int play_legal(const Move *list, int count, const Move &m);

// Both sides' piece and pawn material, the measure of the game phase.
inline int both_sides_material() {
    return white_piece_material + black_piece_material + white_pawn_material + black_pawn_material;
}
