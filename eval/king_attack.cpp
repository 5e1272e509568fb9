#include "eval/king_attack.h"

#include "board/geometry.h"
#include "board/position.h"
#include "eval/eval_info.h"

// Starting count by the king's square as White sees it: a king that has left
// its back ranks is exposed already.
constexpr int king_zone_base[64] = {
     4,   4,   4,   4,   4,   4,   4,   4,   // rank 8
     4,   4,   4,   4,   4,   4,   4,   4,
     4,   4,   4,   4,   4,   4,   4,   4,
     4,   4,   4,   4,   4,   4,   4,   4,
     4,   4,   4,   4,   4,   4,   4,   4,
     4,   3,   3,   3,   3,   3,   3,   4,
     2,   1,   1,   1,   1,   1,   1,   2,
     2,   0,   0,   0,   0,   0,   0,   2,   // rank 1
};

// bonus by the count of the king zone
constexpr int king_attack_bonus[32] = {
      0,   1,   2,   4,  15,  30,  50,  60,  73,  85, 100, 125, 150, 175, 200, 225,
    250, 275, 300, 325, 350, 375, 400, 425, 450, 475, 500, 525, 550, 575, 600, 600,
};

constexpr int CHECK_BONUS = 50;
constexpr int MIN_ATTACKING_PIECES = 2;   // besides the queen

namespace {

// The count of the zone of the defender's king on k: it starts from the
// king's square, and the squares next to it add what the enemy (the squares
// it attacks, its king included) does there against what the defender
// (those its men guard, its king left out) holds.
// Beside and behind the king an attacked square counts, unguarded counts
// again. In front, what stands there decides what an attack is worth: an own
// pawn 1, another own man 2, anything else 3, and 1 more unguarded; an empty
// square nobody attacks still is a hole (1).
inline __attribute__((always_inline)) int zone_count(int k, int defender, uint64_t enemy, uint64_t guarded) {
    const uint64_t ring = GEOMETRY.king[k];
    const int front_row = defender == WHITE ? row_of(k) - 1 : row_of(k) + 1;   // toward the enemy
    const uint64_t front = front_row >= 0 && front_row < 8 ? ring & ROW_SQUARES << 8 * front_row : 0;
    const uint64_t rear = ring & ~front;
    const uint64_t own = colour_bits[defender], own_pawns = men_bits[defender][PAWN];
    const uint64_t unguarded_hits = enemy & ~guarded, front_hits = front & enemy;
    return king_zone_base[defender == WHITE ? k : k ^ 56] + bit_count(rear & enemy) + bit_count(rear & unguarded_hits) +
           bit_count(front_hits & own_pawns) + 2 * bit_count(front_hits & own & ~own_pawns) +
           3 * bit_count(front_hits & ~own) + bit_count(front & unguarded_hits) + bit_count(front & ~enemy & ~own);
}

// The squares a side's pawns attack, and with them those of its pieces.
inline uint64_t with_pawn_attacks(int c, uint64_t pieces) { return pawn_attacks_of(men_bits[c][PAWN], c) | pieces; }

inline __attribute__((always_inline)) void king_attack_from(uint64_t white_pieces_attack, uint64_t black_pieces_attack) {
    const bool black_attacks = black_queens > 0 && black_knights + black_bishops + black_rooks >= MIN_ATTACKING_PIECES;
    const bool white_attacks = white_queens > 0 && white_knights + white_bishops + white_rooks >= MIN_ATTACKING_PIECES;
    if (!black_attacks && !white_attacks) return;
    const uint64_t white_men_attack = with_pawn_attacks(WHITE, white_pieces_attack);
    const uint64_t black_men_attack = with_pawn_attacks(BLACK, black_pieces_attack);
    if (black_attacks) {
        const uint64_t enemy = black_men_attack | GEOMETRY.king[black_king_sq];
        black_score += king_attack_bonus[zone_count(white_king_sq, WHITE, enemy, white_men_attack)];
        if (enemy >> white_king_sq & 1) black_score += CHECK_BONUS;
    }
    if (white_attacks) {
        const uint64_t enemy = white_men_attack | GEOMETRY.king[white_king_sq];
        white_score += king_attack_bonus[zone_count(black_king_sq, BLACK, enemy, black_men_attack)];
        if (enemy >> black_king_sq & 1) white_score += CHECK_BONUS;
    }
}

// The two copies, each out of line, so that the choice costs a test and a jump.
BIT_COUNTING_COPY void king_attack_counting(uint64_t white_pieces_attack, uint64_t black_pieces_attack) {
    king_attack_from(white_pieces_attack, black_pieces_attack);
}
__attribute__((noinline)) void king_attack_portable(uint64_t white_pieces_attack, uint64_t black_pieces_attack) {
    king_attack_from(white_pieces_attack, black_pieces_attack);
}

}  // namespace

void king_attack_after_piece_loop() {
    if (use_bit_counting_copy) king_attack_counting(piece_attacks[WHITE], piece_attacks[BLACK]);
    else king_attack_portable(piece_attacks[WHITE], piece_attacks[BLACK]);
}
