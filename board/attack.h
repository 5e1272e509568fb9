// Attack detection from the sets of the position (board/geometry.h).
#pragma once

#include <cstdint>

#include "board/geometry.h"
#include "board/position.h"

// The men of the opponent of `defender` that attack sq, as a set, with
// occupied standing for the men on the board (a man taken off it is left out
// of occupied; the caller drops him from the answer). The content of the
// square itself does not matter.
inline uint64_t attackers_of(int sq, int defender, uint64_t occupied) {
    const uint64_t *enemy = men_bits[1 - defender];
    const uint64_t diagonal = enemy[BISHOP] | enemy[QUEEN], straight = enemy[ROOK] | enemy[QUEEN];
    uint64_t found = (GEOMETRY.pawn_attacks[defender][sq] & enemy[PAWN]) | (GEOMETRY.knight[sq] & enemy[KNIGHT]) |
                     (GEOMETRY.king[sq] & enemy[KING]);
    // a slider's lines are looked along only when one stands on them
    if (GEOMETRY.diagonal_reach[sq] & diagonal) found |= diagonal_attacks(sq, occupied) & diagonal;
    if (GEOMETRY.straight_reach[sq] & straight) found |= straight_attacks(sq, occupied) & straight;
    return found;
}

// 1 when a piece of the opponent of `defender` attacks `sq`, else 0. The content of
// the square itself does not matter.
int is_attacked(int sq, int defender);

// The defender's men that stand alone between `sq` and an enemy rook, bishop
// or queen on the same line, as a set of squares (bit n = square n): a man
// that leaves the line would expose the square.
uint64_t pinned_men(int sq, int defender);

// The direction (0..7) of the line from `from` that passes `to`, or -1 when
// the two squares share no line; equal results mean the same side of `from`.
inline int line_direction(int from, int to) { return GEOMETRY.line_of[from][to]; }
