#include "board/attack.h"

#include <cstdint>

#include "board/geometry.h"
#include "board/position.h"

int is_attacked(int sq, int defender) {
    // the cheap tests first: most squares asked about are not attacked at all
    const uint64_t *enemy = men_bits[1 - defender];
    if ((GEOMETRY.pawn_attacks[defender][sq] & enemy[PAWN]) | (GEOMETRY.knight[sq] & enemy[KNIGHT]) |
        (GEOMETRY.king[sq] & enemy[KING]))
        return 1;
    const uint64_t occupied = occupied_squares();
    const uint64_t diagonal = enemy[BISHOP] | enemy[QUEEN], straight = enemy[ROOK] | enemy[QUEEN];
    if ((GEOMETRY.diagonal_reach[sq] & diagonal) && (diagonal_attacks(sq, occupied) & diagonal)) return 1;
    return (GEOMETRY.straight_reach[sq] & straight) && (straight_attacks(sq, occupied) & straight);
}

uint64_t pinned_men(int sq, int defender) {
    const uint64_t *enemy = men_bits[1 - defender];
    const uint64_t occupied = occupied_squares();
    // the enemy sliders on a line with sq, each with what stands between
    uint64_t snipers = (GEOMETRY.diagonal_reach[sq] & (enemy[BISHOP] | enemy[QUEEN])) |
                       (GEOMETRY.straight_reach[sq] & (enemy[ROOK] | enemy[QUEEN]));
    uint64_t pinned = 0;
    for (; snipers; snipers &= snipers - 1) {
        const uint64_t between = GEOMETRY.between[sq][__builtin_ctzll(snipers)] & occupied;
        if (between && !several(between)) pinned |= between & colour_bits[defender];
    }
    return pinned;
}
