#include "board/attack.h"

#include <cstdint>

#include "board/position.h"

namespace {

// Every jump and ray from every square is worked out once, at compile time, so
// the test below walks plain square lists without edge arithmetic. A list
// holds only squares on the board: a knight jump or a ray step that would wrap
// around an edge is simply not in it.

constexpr int KNIGHT_JUMPS = 8;
constexpr int RAYS = 8;           // four orthogonal, then four diagonal
constexpr int FIRST_DIAGONAL = 4;
constexpr int MAX_RAY = 7;

// knight offsets with their conditions on row r and file f of the target
constexpr int KNIGHT_OFFSET[KNIGHT_JUMPS] = {-17, -15, -10, -6, 6, 10, 15, 17};
constexpr int KNIGHT_ROW_STEP[KNIGHT_JUMPS] = {-2, -2, -1, -1, 1, 1, 2, 2};
constexpr int KNIGHT_FILE_STEP[KNIGHT_JUMPS] = {-1, 1, -2, 2, -2, 2, -1, 1};

// rays: toward the 1st rank, the a-file, the h-file, the 8th rank, then +9, +7, -9, -7
constexpr int RAY_ROW_STEP[RAYS] = {1, 0, 0, -1, 1, 1, -1, -1};
constexpr int RAY_FILE_STEP[RAYS] = {0, -1, 1, 0, 1, -1, -1, 1};

struct AttackTables {
    int8_t knight[64][KNIGHT_JUMPS];
    int8_t knight_count[64];
    int8_t ray[64][RAYS][MAX_RAY];
    int8_t ray_length[64][RAYS];
    int8_t line[64][64];   // the ray from the first square that passes the second, or -1

    constexpr AttackTables() : knight(), knight_count(), ray(), ray_length(), line() {
        for (int a = 0; a < 64; a++)
            for (int b = 0; b < 64; b++) line[a][b] = -1;
        for (int sq = 0; sq < 64; sq++) {
            const int r = sq >> 3, f = sq & 7;
            int n = 0;
            for (int j = 0; j < KNIGHT_JUMPS; j++) {
                int tr = r + KNIGHT_ROW_STEP[j], tf = f + KNIGHT_FILE_STEP[j];
                if (tr >= 0 && tr < 8 && tf >= 0 && tf < 8) knight[sq][n++] = int8_t(sq + KNIGHT_OFFSET[j]);
            }
            knight_count[sq] = int8_t(n);
            for (int d = 0; d < RAYS; d++) {
                int len = 0;
                int tr = r + RAY_ROW_STEP[d], tf = f + RAY_FILE_STEP[d];
                while (tr >= 0 && tr < 8 && tf >= 0 && tf < 8) {
                    line[sq][tr * 8 + tf] = int8_t(d);
                    ray[sq][d][len++] = int8_t(tr * 8 + tf);
                    tr += RAY_ROW_STEP[d];
                    tf += RAY_FILE_STEP[d];
                }
                ray_length[sq][d] = int8_t(len);
            }
        }
    }
};

constexpr AttackTables TABLES;

// Per piece code: may it attack along a ray from afar, or from the first square only?
// A pawn on the first square counts only on the two rays it captures along.
constexpr bool ORTHO_FAR[7] = {false, false, false, true, true, false, false};
constexpr bool ORTHO_NEAR[7] = {false, false, false, true, true, true, false};
constexpr bool DIAG_FAR[7] = {false, false, true, false, true, false, false};
constexpr bool DIAG_NEAR[7] = {false, false, true, false, true, true, false};

// The square of the first man on ray d of sq when it is an enemy that
// attacks sq along it, else -1: a rook or queen anywhere on a file or rank, a
// bishop or queen anywhere on a diagonal, a king next door, a pawn next door
// on one of the two rays it captures along. White pawns capture toward lower
// numbers, so an enemy White pawn hits from the +9 and +7 rays, a Black one
// from -9 and -7.
template <bool DIAGONAL>
inline int ray_attacker(int sq, int d, int enemy) {
    const int len = TABLES.ray_length[sq][d];
    if (len == 0) return -1;
    const int8_t *path = TABLES.ray[sq][d];
    int t = path[0];
    int p = piece[t];
    if (p != EMPTY) {
        if (colour[t] != enemy) return -1;
        if (!DIAGONAL) return ORTHO_NEAR[p] ? t : -1;
        const int pawn_ray_a = enemy == WHITE ? FIRST_DIAGONAL : FIRST_DIAGONAL + 2;
        return DIAG_NEAR[p] || (p == PAWN && (d == pawn_ray_a || d == pawn_ray_a + 1)) ? t : -1;
    }
    for (int n = 1; n < len; n++) {
        t = path[n];
        p = piece[t];
        if (p == EMPTY) continue;
        return (DIAGONAL ? DIAG_FAR[p] : ORTHO_FAR[p]) && colour[t] == enemy ? t : -1;
    }
    return -1;
}

}  // namespace

int is_attacked(int sq, int defender) {
    const int enemy = 1 - defender;
    const int8_t *jumps = TABLES.knight[sq];
    for (int j = 0, n = TABLES.knight_count[sq]; j < n; j++) {
        const int t = jumps[j];
        if (piece[t] == KNIGHT && colour[t] == enemy) return 1;
    }
    for (int d = 0; d < FIRST_DIAGONAL; d++)
        if (ray_attacker<false>(sq, d, enemy) >= 0) return 1;
    for (int d = FIRST_DIAGONAL; d < RAYS; d++)
        if (ray_attacker<true>(sq, d, enemy) >= 0) return 1;
    return 0;
}

int attacker_along(int sq, int through, int defender) {
    const int d = TABLES.line[sq][through];
    if (d < 0) return -1;
    const int enemy = 1 - defender;
    return d < FIRST_DIAGONAL ? ray_attacker<false>(sq, d, enemy) : ray_attacker<true>(sq, d, enemy);
}

int sole_attacker(int sq, int defender) {
    const int enemy = 1 - defender;
    int found = -1, count = 0;
    const int8_t *jumps = TABLES.knight[sq];
    for (int j = 0, n = TABLES.knight_count[sq]; j < n; j++) {
        const int t = jumps[j];
        if (piece[t] == KNIGHT && colour[t] == enemy) found = t, count++;
    }
    for (int d = 0; d < RAYS; d++) {
        const int t = d < FIRST_DIAGONAL ? ray_attacker<false>(sq, d, enemy) : ray_attacker<true>(sq, d, enemy);
        if (t >= 0) found = t, count++;
    }
    return count == 1 ? found : -1;
}

int knight_jump(int a, int b) {
    const int dr = row_of(a) - row_of(b), df = file_of(a) - file_of(b);
    return dr * dr + df * df == 5;
}

// Whether the first man on ray d of sq beyond its n-th square is an enemy
// slider that moves along the ray: the one that pins a man on that square.
static inline bool slider_behind(int sq, int d, int n, int enemy) {
    const bool *far = d < FIRST_DIAGONAL ? ORTHO_FAR : DIAG_FAR;
    const int8_t *path = TABLES.ray[sq][d];
    for (n++; n < TABLES.ray_length[sq][d]; n++) {
        const int t = path[n];
        const int p = piece[t];
        if (p == EMPTY) continue;
        return far[p] && colour[t] == enemy;
    }
    return false;
}

uint64_t pinned_men(int sq, int defender) {
    const int enemy = 1 - defender;
    uint64_t pinned = 0;
    // only the lines the enemy has sliders for
    const int queens = enemy == WHITE ? white_queens : black_queens;
    const bool straight = queens + (enemy == WHITE ? white_rooks : black_rooks) > 0;
    const bool diagonal = queens + (enemy == WHITE ? white_bishops : black_bishops) > 0;
    for (int d = straight ? 0 : FIRST_DIAGONAL; d < (diagonal ? RAYS : FIRST_DIAGONAL); d++) {
        const int8_t *path = TABLES.ray[sq][d];
        const int len = TABLES.ray_length[sq][d];
        int n = 0;   // the first man on the ray, when it is the defender's, is the one that may be pinned
        while (n < len && piece[path[n]] == EMPTY) n++;
        if (n < len && colour[path[n]] == defender && slider_behind(sq, d, n, enemy)) pinned |= uint64_t(1) << path[n];
    }
    return pinned;
}

int is_pinned_to(int sq, int man, int defender) {
    const int d = TABLES.line[sq][man];
    if (d < 0 || colour[man] != defender) return 0;
    const int8_t *path = TABLES.ray[sq][d];
    int n = 0;
    while (path[n] != man)
        if (piece[path[n++]] != EMPTY) return 0;
    return slider_behind(sq, d, n, 1 - defender);
}

int line_direction(int from, int to) { return TABLES.line[from][to]; }
