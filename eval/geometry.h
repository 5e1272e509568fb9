// Board geometry for the evaluation's own loops, and its attack test.
#pragma once

#include <cstdint>

#include "board/position.h"

// Lines from a square: diagonals -9, -7, +7, +9, then orthogonals -8, -1, +1, +8.
constexpr int LINE_STEP[8] = {-9, -7, 7, 9, -8, -1, 1, 8};

struct LineLengths { int len[64][8]; };   // squares from each square to the edge, per line

constexpr int geometry_min(int a, int b) { return a < b ? a : b; }

constexpr LineLengths make_line_lengths() {
    LineLengths t{};
    for (int sq = 0; sq < 64; sq++) {
        int r = sq >> 3, f = sq & 7;
        t.len[sq][0] = geometry_min(r, f);
        t.len[sq][1] = geometry_min(r, 7 - f);
        t.len[sq][2] = geometry_min(7 - r, f);
        t.len[sq][3] = geometry_min(7 - r, 7 - f);
        t.len[sq][4] = r;
        t.len[sq][5] = f;
        t.len[sq][6] = 7 - f;
        t.len[sq][7] = 7 - r;
    }
    return t;
}

inline constexpr LineLengths line_lengths = make_line_lengths();

// Knight targets that stay on the board, ended by -1.
struct KnightTargets { int to[64][9]; };

constexpr KnightTargets make_knight_targets() {
    KnightTargets t{};
    const int jumps[8] = {-17, -15, -10, -6, 6, 10, 15, 17};
    for (int sq = 0; sq < 64; sq++) {
        int n = 0;
        for (int j : jumps) {
            int to = sq + j;
            if (to < 0 || to > 63) continue;
            int df = (to & 7) - (sq & 7);
            if (df < -2 || df > 2) continue;   // wrapped around the board edge
            t.to[sq][n++] = to;
        }
        t.to[sq][n] = -1;
    }
    return t;
}

inline constexpr KnightTargets knight_targets = make_knight_targets();

// 1 when a piece of the opponent of `defender` attacks sq; the enemy king counts
// only when COUNT_KING. The same answers as is_attacked, found in a cheaper
// order: pawns, king, knights, then only the lines the enemy has sliders for.
template <bool COUNT_KING>
inline int square_attacked(int sq, int defender) {
    const int enemy = 1 - defender;
    const int f = sq & 7;
    if (enemy == WHITE) {
        // white pawns take toward lower squares: they hit sq from sq + 7 and sq + 9
        if (sq < 56) {
            if (f > 0 && piece[sq + 7] == PAWN && colour[sq + 7] == WHITE) return 1;
            if (f < 7 && piece[sq + 9] == PAWN && colour[sq + 9] == WHITE) return 1;
        }
    } else if (sq >= 8) {
        if (f < 7 && piece[sq - 7] == PAWN && colour[sq - 7] == BLACK) return 1;
        if (f > 0 && piece[sq - 9] == PAWN && colour[sq - 9] == BLACK) return 1;
    }
    if (COUNT_KING && distance[sq][enemy == WHITE ? white_king_sq : black_king_sq] == 1) return 1;
    if (enemy == WHITE ? white_knights : black_knights)
        for (const int *to = knight_targets.to[sq]; *to >= 0; to++)
            if (piece[*to] == KNIGHT && colour[*to] == enemy) return 1;
    const int queens = enemy == WHITE ? white_queens : black_queens;
    const int diagonal = queens + (enemy == WHITE ? white_bishops : black_bishops);
    const int straight = queens + (enemy == WHITE ? white_rooks : black_rooks);
    for (int d = diagonal ? 0 : 4; d < (straight ? 8 : 4); d++) {
        const int step = LINE_STEP[d];
        const int slider = d < 4 ? BISHOP : ROOK;
        int to = sq;
        for (int n = line_lengths.len[sq][d]; n > 0; n--) {
            to += step;
            const int p = piece[to];
            if (p == EMPTY) continue;
            if (colour[to] == enemy && (p == slider || p == QUEEN)) return 1;
            break;
        }
    }
    return 0;
}

// The same geometry as bit masks (bit n is square n), for the king-zone tests
// that ask about the same few squares many times.
struct AttackMasks {
    uint64_t knight[64];          // squares a knight on the square reaches
    uint64_t pawn_from[2][64];    // by colour: squares a pawn of that colour attacks the square from
    uint64_t line[64][8];         // squares along each line, in LINE_STEP order
    uint64_t king[64];            // squares a king on the square reaches
};

constexpr AttackMasks make_attack_masks() {
    AttackMasks m{};
    for (int sq = 0; sq < 64; sq++) {
        for (int i = 0; knight_targets.to[sq][i] >= 0; i++) m.knight[sq] |= uint64_t(1) << knight_targets.to[sq][i];
        const int f = sq & 7;
        if (sq < 56) {
            if (f > 0) m.pawn_from[WHITE][sq] |= uint64_t(1) << (sq + 7);
            if (f < 7) m.pawn_from[WHITE][sq] |= uint64_t(1) << (sq + 9);
        }
        if (sq >= 8) {
            if (f < 7) m.pawn_from[BLACK][sq] |= uint64_t(1) << (sq - 7);
            if (f > 0) m.pawn_from[BLACK][sq] |= uint64_t(1) << (sq - 9);
        }
        for (int d = 0; d < 8; d++) {
            int to = sq;
            for (int n = line_lengths.len[sq][d]; n > 0; n--) {
                to += LINE_STEP[d];
                m.line[sq][d] |= uint64_t(1) << to;
            }
            if (line_lengths.len[sq][d] > 0) m.king[sq] |= uint64_t(1) << (sq + LINE_STEP[d]);
        }
    }
    return m;
}

inline constexpr AttackMasks attack_masks = make_attack_masks();

// One side's attackers by kind, gathered once for several attack tests.
struct Attackers {
    uint64_t pawns, knights, diagonal, straight;   // diagonal: bishops and queens; straight: rooks and queens
    int king;
};

// The nearest of the men `blockers` (not none) on line d from a square:
// lines with a positive step run toward higher squares, where the nearest man
// is the lowest bit.
inline int nearest_man(int d, uint64_t blockers) {
    return LINE_STEP[d] > 0 ? __builtin_ctzll(blockers) : 63 - __builtin_clzll(blockers);
}

// 1 when the side described by `a` (colour `enemy`) attacks sq, its king
// counted only when count_king: the answers of square_attacked. `occupied`
// holds every man on the board; on each line only the nearest one can attack.
inline int attacked_by(const Attackers &a, int enemy, int sq, bool count_king, uint64_t occupied) {
    if (attack_masks.pawn_from[enemy][sq] & a.pawns) return 1;
    if (count_king && distance[sq][a.king] == 1) return 1;
    if (attack_masks.knight[sq] & a.knights) return 1;
    for (int d = 0; d < 8; d++) {
        const uint64_t sliders = d < 4 ? a.diagonal : a.straight;
        const uint64_t line = attack_masks.line[sq][d];
        if (!(line & sliders)) continue;   // nothing on that line could hit
        if ((sliders >> nearest_man(d, line & occupied)) & 1) return 1;
    }
    return 0;
}

// The squares a slider on sq attacks along lines first .. last - 1 (LINE_STEP
// order): on each line those up to and with the nearest man of `occupied`.
inline uint64_t line_attacks(int sq, int first, int last, uint64_t occupied) {
    uint64_t attacks = 0;
    for (int d = first; d < last; d++) {
        const uint64_t line = attack_masks.line[sq][d];
        const uint64_t blockers = line & occupied;
        if (!blockers) {
            attacks |= line;
            continue;
        }
        attacks |= line ^ attack_masks.line[nearest_man(d, blockers)][d];   // the line beyond the nearest man is cut off
    }
    return attacks;
}

// The squares the pawns of colour c on the squares of pawns attack.
inline uint64_t pawn_attacks(uint64_t pawns, int c) {
    constexpr uint64_t FILE_A = 0x0101010101010101ull, FILE_H = 0x8080808080808080ull;
    // White's pawns take toward lower squares: by -7 toward the h-file, by -9 toward the a-file
    return c == WHITE ? ((pawns & ~FILE_H) >> 7) | ((pawns & ~FILE_A) >> 9) : ((pawns & ~FILE_A) << 7) | ((pawns & ~FILE_H) << 9);
}

// Every square the side described by `a` (colour `side_colour`) attacks, its
// king left out: attacked_by(a, side_colour, sq, false, occupied) for all
// squares at once.
inline uint64_t attacked_squares(const Attackers &a, int side_colour, uint64_t occupied) {
    uint64_t attacks = pawn_attacks(a.pawns, side_colour);
    for (uint64_t b = a.knights; b; b &= b - 1) attacks |= attack_masks.knight[__builtin_ctzll(b)];
    for (uint64_t b = a.diagonal; b; b &= b - 1) attacks |= line_attacks(__builtin_ctzll(b), 0, 4, occupied);
    for (uint64_t b = a.straight; b; b &= b - 1) attacks |= line_attacks(__builtin_ctzll(b), 4, 8, occupied);
    return attacks;
}
