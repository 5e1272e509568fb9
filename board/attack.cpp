#include "board/attack.h"

#include "board/position.h"

int is_attacked(int sq, int defender) {
    const int enemy = 1 - defender;
    const int f = file_of(sq);
    const int r = row_of(sq);

    // knights, each jump only where it does not wrap around the board edge
    auto knight_at = [&](int target) { return piece[target] == KNIGHT && colour[target] == enemy; };
    if (r > 1 && f > 0 && knight_at(sq - 17)) return 1;
    if (r > 1 && f < 7 && knight_at(sq - 15)) return 1;
    if (r > 0 && f > 1 && knight_at(sq - 10)) return 1;
    if (r > 0 && f < 6 && knight_at(sq - 6)) return 1;
    if (r < 7 && f > 1 && knight_at(sq + 6)) return 1;
    if (r < 7 && f < 6 && knight_at(sq + 10)) return 1;
    if (r < 6 && f > 0 && knight_at(sq + 15)) return 1;
    if (r < 6 && f < 7 && knight_at(sq + 17)) return 1;

    // orthogonal rays: toward the 1st rank, the a-file, the h-file, the 8th rank
    static const int ORTHO_STEP[4] = {8, -1, 1, -8};
    const int ortho_len[4] = {7 - r, f, 7 - f, r};
    for (int d = 0; d < 4; d++) {
        int target = sq;
        for (int n = 1; n <= ortho_len[d]; n++) {
            target += ORTHO_STEP[d];
            int p = piece[target];
            if (p == EMPTY) continue;
            if (colour[target] == enemy && (p == ROOK || p == QUEEN || (n == 1 && p == KING))) return 1;
            break;
        }
    }

    // diagonal rays; an enemy pawn hits on the first square of the two rays it captures along
    static const int DIAG_STEP[4] = {9, 7, -9, -7};
    const int diag_len[4] = {
        (7 - r) < (7 - f) ? (7 - r) : (7 - f),   // +9: toward rank 1 and the h-file
        (7 - r) < f ? (7 - r) : f,               // +7: toward rank 1 and the a-file
        r < f ? r : f,                           // -9: toward rank 8 and the a-file
        r < (7 - f) ? r : (7 - f),               // -7: toward rank 8 and the h-file
    };
    // White pawns capture toward lower numbers, so they hit from +9 and +7
    const int pawn_ray_a = enemy == WHITE ? 0 : 2;
    const int pawn_ray_b = enemy == WHITE ? 1 : 3;
    for (int d = 0; d < 4; d++) {
        int target = sq;
        for (int n = 1; n <= diag_len[d]; n++) {
            target += DIAG_STEP[d];
            int p = piece[target];
            if (p == EMPTY) continue;
            if (colour[target] == enemy) {
                if (p == BISHOP || p == QUEEN) return 1;
                if (n == 1 && p == KING) return 1;
                if (n == 1 && p == PAWN && (d == pawn_ray_a || d == pawn_ray_b)) return 1;
            }
            break;
        }
    }
    return 0;
}
