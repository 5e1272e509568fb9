#include "eval/king_attack.h"

#include "board/position.h"
#include "eval/eval_info.h"
#include "board/attack.h"
#include "board/geometry.h"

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

// What one side's king zone is up against: the squares the enemy attacks,
// its king included, and those the defender guards, its king left out.
struct ZoneAttacks {
    uint64_t enemy, guarded;
    int defender;
};

inline bool enemy_attacks(int x, const ZoneAttacks &z) { return (z.enemy >> x) & 1; }
inline bool guarded(int x, const ZoneAttacks &z) { return (z.guarded >> x) & 1; }

// A square behind or beside the king: attacked counts, unguarded counts again.
inline void count_rear_square(int x, const ZoneAttacks &z, int &n) {
    if (!enemy_attacks(x, z)) return;
    n += 1;
    if (!guarded(x, z)) n += 1;
}

// A square in front of the king: what stands there decides how much an attack
// on it is worth; an empty square nobody attacks still is a hole.
inline void count_front_square(int x, const ZoneAttacks &z, int &n) {
    if (enemy_attacks(x, z)) {
        if (colour[x] == z.defender) n += piece[x] == PAWN ? 1 : 2;
        else n += 3;
        if (!guarded(x, z)) n += 1;
    } else if (colour[x] != z.defender) {
        n += 1;
    }
}

// The squares a side's pawns attack, and with them those of its pieces.
inline uint64_t with_pawn_attacks(int c, uint64_t pieces) { return pawn_attacks_of(men_bits[c][PAWN], c) | pieces; }

}  // namespace

int is_attacked_no_king(int sq, int defender) { return is_attacked_by_men(sq, defender); }

static void king_attack_from(uint64_t white_pieces_attack, uint64_t black_pieces_attack) {
    const bool black_attacks = black_queens > 0 && black_knights + black_bishops + black_rooks >= MIN_ATTACKING_PIECES;
    const bool white_attacks = white_queens > 0 && white_knights + white_bishops + white_rooks >= MIN_ATTACKING_PIECES;
    if (!black_attacks && !white_attacks) return;
    const uint64_t white_men_attack = with_pawn_attacks(WHITE, white_pieces_attack);
    const uint64_t black_men_attack = with_pawn_attacks(BLACK, black_pieces_attack);
    if (black_attacks) {
        const int k = white_king_sq, f = k & 7;
        const ZoneAttacks z = {black_men_attack | GEOMETRY.king[black_king_sq], white_men_attack, WHITE};
        int n = king_zone_base[k];
        if (k + 9 <= 63 && f < 7) count_rear_square(k + 9, z, n);
        if (k + 8 <= 63) count_rear_square(k + 8, z, n);
        if (k + 7 <= 63 && f > 0) count_rear_square(k + 7, z, n);
        if (f > 0) count_rear_square(k - 1, z, n);
        if (f < 7) count_rear_square(k + 1, z, n);
        if (k - 7 >= 0 && f < 7) count_front_square(k - 7, z, n);
        if (k - 8 >= 0) count_front_square(k - 8, z, n);
        if (k - 9 >= 0 && f > 0) count_front_square(k - 9, z, n);
        black_score += king_attack_bonus[n];
        if (enemy_attacks(k, z)) black_score += CHECK_BONUS;
    }
    if (white_attacks) {
        const int k = black_king_sq, f = k & 7;
        const ZoneAttacks z = {white_men_attack | GEOMETRY.king[white_king_sq], black_men_attack, BLACK};
        int n = king_zone_base[k ^ 56];
        if (k - 9 >= 0 && f > 0) count_rear_square(k - 9, z, n);
        if (k - 8 >= 0) count_rear_square(k - 8, z, n);
        if (k - 7 >= 0 && f < 7) count_rear_square(k - 7, z, n);
        if (f > 0) count_rear_square(k - 1, z, n);
        if (f < 7) count_rear_square(k + 1, z, n);
        if (k + 7 <= 63 && f > 0) count_front_square(k + 7, z, n);
        if (k + 8 <= 63) count_front_square(k + 8, z, n);
        if (k + 9 <= 63 && f < 7) count_front_square(k + 9, z, n);
        white_score += king_attack_bonus[n];
        if (enemy_attacks(k, z)) white_score += CHECK_BONUS;
    }
}

void king_attack() {
    uint64_t attacks[2] = {0, 0};
    const uint64_t occupied = occupied_squares();
    for (int c = BLACK; c <= WHITE; c++) {
        const uint64_t *b = men_bits[c];
        for (uint64_t m = b[KNIGHT]; m; m &= m - 1) attacks[c] |= GEOMETRY.knight[__builtin_ctzll(m)];
        for (uint64_t m = b[BISHOP] | b[QUEEN]; m; m &= m - 1) attacks[c] |= diagonal_attacks(__builtin_ctzll(m), occupied);
        for (uint64_t m = b[ROOK] | b[QUEEN]; m; m &= m - 1) attacks[c] |= straight_attacks(__builtin_ctzll(m), occupied);
    }
    king_attack_from(attacks[WHITE], attacks[BLACK]);
}

void king_attack_after_piece_loop() { king_attack_from(piece_attacks[WHITE], piece_attacks[BLACK]); }
