#include "eval/pawns.h"

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/geometry.h"

// Read from either side at the pawn's own square: rows 2..7 are alike top to bottom.
constexpr int doubled_penalty[64] = {
     0,   0,   0,   0,   0,   0,   0,   0,   // rank 8
     8,   8,   8,  10,  10,   8,   8,   8,
     8,   8,   8,  10,  10,   8,   8,   8,
     8,   8,   8,  10,  10,   8,   8,   8,
     8,   8,   8,  10,  10,   8,   8,   8,
     8,   8,   8,  10,  10,   8,   8,   8,
     8,   8,   8,  10,  10,   8,   8,   8,
     0,   0,   0,   0,   0,   0,   0,   0,   // rank 1
};

// An isolated pawn costs what a doubled one does, square by square.
constexpr const int (&isolated_penalty)[64] = doubled_penalty;

constexpr int backward_penalty[64] = {
     0,   0,   0,   0,   0,   0,   0,   0,   // rank 8
     6,   8,   8,  10,  10,   8,   8,   6,
     6,   8,   8,  10,  10,   8,   8,   6,
     6,   8,   8,  10,  10,   8,   8,   6,
     6,   8,   8,  10,  10,   8,   8,   6,
     6,   8,   8,  10,  10,   8,   8,   6,
     6,   8,   8,  10,  10,   8,   8,   6,
     0,   0,   0,   0,   0,   0,   0,   0,   // rank 1
};

// pawns side by side, worth more the further they have come (White's view)
constexpr int duo_bonus[64] = {
     0,   0,   0,   0,   0,   0,   0,   0,   // rank 8
    10,  10,  10,  10,  10,  10,  10,  10,
     6,   6,   6,   6,   6,   6,   6,   6,
     3,   3,   3,   3,   3,   3,   3,   3,
     2,   2,   2,   2,   2,   2,   2,   2,
     2,   2,   2,   2,   2,   2,   2,   2,
     2,   2,   2,   2,   2,   2,   2,   2,
     0,   0,   0,   0,   0,   0,   0,   0,   // rank 1
};

// by the pawn's advance: 2 on its start rank, 6 on the rank before promotion
constexpr int passed_scale[8] = {0, 0, 0, 1, 3, 6, 10, 0};

constexpr int PASSED_MG_PER_SCALE = 6;
constexpr int PASSED_MG_ISOLATED = 10;
constexpr int PASSED_MG_SUPPORTED = 30;
constexpr int PASSED_EG_ISOLATED = 20;
constexpr int PASSED_EG_SUPPORTED = 40;
constexpr int PASSED_KING_DISTANCE_BASE = 6;
constexpr int PASSED_FREE_SQUARE_PER_SCALE = 6;
constexpr int UNSTOPPABLE_PER_SCALE = 80;
constexpr int ROOK_BEHIND_PASSER = 70;
constexpr int CANDIDATE_MG_PER_SCALE = 5;
constexpr int CANDIDATE_EG_PER_SCALE = 10;
constexpr int WHITE_START_ROW = 6;
constexpr int BLACK_START_ROW = 1;

namespace {

inline int W(int f) { return white_rear_pawn_row[f + 1]; }
inline int B(int f) { return black_rear_pawn_row[f + 1]; }

inline bool is_pawn(int sq) { return piece[sq] == PAWN; }
inline bool pawn_of(int sq, int c) { return piece[sq] == PAWN && colour[sq] == c; }

// pawns of colour c on file f between rows first and last (inclusive)
inline int pawns_on_file(int f, int first, int last, int c) {
    int count = 0;
    for (int r = first; r <= last; r++)
        if (pawn_of(r * 8 + f, c)) count++;
    return count;
}

// Both values of a white pawn on sq; without EG the endgame-only king and
// square tests of a passed pawn are skipped.
template <bool EG>
inline void white_pawn(int sq, int &m, int &e) {
    const int f = sq & 7, r = sq >> 3;
    const int v = passed_scale[7 - r];
    bool isolated = false, backward = false;
    m = 0;
    e = 0;

    if (r < W(f)) {
        m -= doubled_penalty[sq];
        e -= 2 * doubled_penalty[sq];
    }
    if (W(f - 1) == 0 && W(f + 1) == 0) {
        isolated = true;
        m -= isolated_penalty[sq];
        e -= 2 * isolated_penalty[sq];
    } else if (W(f - 1) < r && W(f + 1) < r) {
        // every own pawn on both neighbour files has gone past it
        const int dl = r - W(f - 1), dr = r - W(f + 1);
        if (r == WHITE_START_ROW) {
            if (dl == 2 || dr == 2) backward = is_pawn(sq - 8) || is_pawn(sq - 16);
            else backward = !(dl == 1 || dr == 1);
        } else {
            backward = (dl == 1 || dr == 1) ? is_pawn(sq - 8) : true;
        }
        if (backward) {
            m -= backward_penalty[sq];
            e -= backward_penalty[sq];
        }
    }

    if (B(f) > r) {
        // no black pawn in front on its own file: weaknesses show more
        if (isolated) m -= isolated_penalty[sq];
        if (backward) m -= backward_penalty[sq];
        if (B(f - 1) >= r && B(f + 1) >= r) {
            m += PASSED_MG_PER_SCALE * v + (isolated ? PASSED_MG_ISOLATED : PASSED_MG_SUPPORTED);
            if (EG) {
                const int t = sq - 8;
                e += v * (2 * (distance[t][black_king_sq] + PASSED_KING_DISTANCE_BASE) - distance[t][white_king_sq] / 2);
                e += isolated ? PASSED_EG_ISOLATED : PASSED_EG_SUPPORTED;
                if (piece[t] == EMPTY && !square_attacked<true>(t, WHITE)) e += PASSED_FREE_SQUARE_PER_SCALE * v;
                if (black_knights + black_bishops + black_rooks + black_queens == 0) {
                    // the rule of the square against a bare king
                    const int to_go = distance[f][black_king_sq] - (side == WHITE ? 0 : 1);
                    if (r < to_go) e += UNSTOPPABLE_PER_SCALE * v;
                }
                if (white_rooks > 0)
                    for (int x = sq + 8; x < 64; x += 8)
                        if (piece[x] == ROOK && colour[x] == WHITE) e += ROOK_BEHIND_PASSER;
            }
        } else {
            // candidate: enough own pawns to force a passer through
            int defenders = 0, attackers = 0, sentries = 0, supporters = 0;
            if (f > 0) {
                defenders += pawn_of(sq + 7, WHITE);
                attackers += pawn_of(sq - 9, BLACK);
                sentries += pawns_on_file(f - 1, 0, r - 2, BLACK);
                supporters += pawns_on_file(f - 1, r, 7, WHITE);
            }
            if (f < 7) {
                defenders += pawn_of(sq + 9, WHITE);
                attackers += pawn_of(sq - 7, BLACK);
                sentries += pawns_on_file(f + 1, 0, r - 2, BLACK);
                supporters += pawns_on_file(f + 1, r, 7, WHITE);
            }
            if (defenders >= attackers && sentries <= supporters) {
                m += CANDIDATE_MG_PER_SCALE * (v + 1);
                e += CANDIDATE_EG_PER_SCALE * (v + 1);
            }
        }
    }

    if (!isolated && W(f) == W(f - 1)) {
        m += duo_bonus[sq];
        e += duo_bonus[sq];
    }
}

template <bool EG>
inline void black_pawn(int sq, int &m, int &e) {
    const int f = sq & 7, r = sq >> 3;
    const int v = passed_scale[r];
    bool isolated = false, backward = false;
    m = 0;
    e = 0;

    if (r > B(f)) {
        m -= doubled_penalty[sq];
        e -= 2 * doubled_penalty[sq];
    }
    if (B(f - 1) == 7 && B(f + 1) == 7) {
        isolated = true;
        m -= isolated_penalty[sq];
        e -= 2 * isolated_penalty[sq];
    } else if (B(f - 1) > r && B(f + 1) > r) {
        const int dl = B(f - 1) - r, dr = B(f + 1) - r;
        if (r == BLACK_START_ROW) {
            if (dl == 2 || dr == 2) backward = is_pawn(sq + 8) || is_pawn(sq + 16);
            else backward = !(dl == 1 || dr == 1);
        } else {
            backward = (dl == 1 || dr == 1) ? is_pawn(sq + 8) : true;
        }
        if (backward) {
            m -= backward_penalty[sq];
            e -= backward_penalty[sq];
        }
    }

    if (W(f) < r) {
        if (isolated) m -= isolated_penalty[sq];
        if (backward) m -= backward_penalty[sq];
        if (W(f - 1) <= r && W(f + 1) <= r) {
            m += PASSED_MG_PER_SCALE * v + (isolated ? PASSED_MG_ISOLATED : PASSED_MG_SUPPORTED);
            if (EG) {
                const int t = sq + 8;
                e += v * (2 * (distance[t][white_king_sq] + PASSED_KING_DISTANCE_BASE) - distance[t][black_king_sq] / 2);
                e += isolated ? PASSED_EG_ISOLATED : PASSED_EG_SUPPORTED;
                if (piece[t] == EMPTY && !square_attacked<true>(t, BLACK)) e += PASSED_FREE_SQUARE_PER_SCALE * v;
                if (white_knights + white_bishops + white_rooks + white_queens == 0) {
                    const int to_go = distance[56 + f][white_king_sq] - (side == BLACK ? 0 : 1);
                    if (7 - r < to_go) e += UNSTOPPABLE_PER_SCALE * v;
                }
                if (black_rooks > 0)
                    for (int x = sq - 8; x >= 0; x -= 8)
                        if (piece[x] == ROOK && colour[x] == BLACK) e += ROOK_BEHIND_PASSER;
            }
        } else {
            int defenders = 0, attackers = 0, sentries = 0, supporters = 0;
            if (f > 0) {
                defenders += pawn_of(sq - 9, BLACK);
                attackers += pawn_of(sq + 7, WHITE);
                sentries += pawns_on_file(f - 1, r + 2, 7, WHITE);
                supporters += pawns_on_file(f - 1, 0, r, BLACK);
            }
            if (f < 7) {
                defenders += pawn_of(sq - 7, BLACK);
                attackers += pawn_of(sq + 9, WHITE);
                sentries += pawns_on_file(f + 1, r + 2, 7, WHITE);
                supporters += pawns_on_file(f + 1, 0, r, BLACK);
            }
            if (defenders >= attackers && sentries <= supporters) {
                m += CANDIDATE_MG_PER_SCALE * (v + 1);
                e += CANDIDATE_EG_PER_SCALE * (v + 1);
            }
        }
    }

    if (!isolated && B(f) == B(f - 1)) {
        m += duo_bonus[sq ^ 56];
        e += duo_bonus[sq ^ 56];
    }
}

}  // namespace

int white_pawn_mg(int sq) {
    int m, e;
    white_pawn<false>(sq, m, e);
    return m;
}

int white_pawn_eg(int sq) {
    int m, e;
    white_pawn<true>(sq, m, e);
    return e;
}

int black_pawn_mg(int sq) {
    int m, e;
    black_pawn<false>(sq, m, e);
    return m;
}

int black_pawn_eg(int sq) {
    int m, e;
    black_pawn<true>(sq, m, e);
    return e;
}

void white_pawn_mg_eg(int sq, int &mg, int &eg) { white_pawn<true>(sq, mg, eg); }
void black_pawn_mg_eg(int sq, int &mg, int &eg) { black_pawn<true>(sq, mg, eg); }
