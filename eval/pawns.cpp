#include "eval/pawns.h"

#include "board/position.h"
#include "eval/eval_info.h"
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
constexpr int START_ROW = 6;   // the 2nd rank, in rows counted from the side's far rank

namespace {

inline bool is_pawn(int sq) { return piece[sq] == PAWN; }
inline bool pawn_of(int sq, int c) { return piece[sq] == PAWN && colour[sq] == c; }

// pawns of colour c on file f between rows first and last (inclusive)
inline int pawns_on_file(int f, int first, int last, int c) {
    int count = 0;
    for (int r = first; r <= last; r++)
        if (pawn_of(r * 8 + f, c)) count++;
    return count;
}

// Rows as side C sees them: 0 is the rank it promotes on, 7 its own first
// rank (White's rows as they are, Black's turned over).
template <int C>
inline int row_seen_by(int row) { return C == WHITE ? row : 7 - row; }

// The row, seen by C, of the rearmost pawn of colour P on file f; 0 for
// none (and off the board), since no pawn stands on C's promotion rank.
template <int C, int P>
inline int rear_row(int f) {
    return row_seen_by<C>(P == WHITE ? white_rear_pawn_row[f + 1] : black_rear_pawn_row[f + 1]);
}

inline int pieces_of(int c) {
    return c == WHITE ? white_knights + white_bishops + white_rooks + white_queens
                      : black_knights + black_bishops + black_rooks + black_queens;
}

// Both values of a pawn of colour C on sq; without EG the endgame-only king
// and square tests of a passed pawn are skipped.
template <int C, bool EG>
inline void pawn_terms(int sq, int &m, int &e) {
    constexpr int THEM = 1 - C;
    constexpr int FORWARD = C == WHITE ? -8 : 8;   // one step toward promotion
    const auto own = [](int file) { return rear_row<C, C>(file); };
    const auto their = [](int file) { return rear_row<C, THEM>(file); };
    const int f = sq & 7, row = sq >> 3, r = row_seen_by<C>(row);
    const int v = passed_scale[7 - r];
    bool isolated = false, backward = false;
    m = 0;
    e = 0;

    if (r < own(f)) {
        m -= doubled_penalty[sq];
        e -= 2 * doubled_penalty[sq];
    }
    if (own(f - 1) == 0 && own(f + 1) == 0) {
        isolated = true;
        m -= isolated_penalty[sq];
        e -= 2 * isolated_penalty[sq];
    } else if (own(f - 1) < r && own(f + 1) < r) {
        // every own pawn on both neighbour files has gone past it
        const int dl = r - own(f - 1), dr = r - own(f + 1);
        if (r == START_ROW) {
            if (dl == 2 || dr == 2) backward = is_pawn(sq + FORWARD) || is_pawn(sq + 2 * FORWARD);
            else backward = !(dl == 1 || dr == 1);
        } else {
            backward = (dl == 1 || dr == 1) ? is_pawn(sq + FORWARD) : true;
        }
        if (backward) {
            m -= backward_penalty[sq];
            e -= backward_penalty[sq];
        }
    }

    if (their(f) > r) {
        // no enemy pawn in front on its own file: weaknesses show more
        if (isolated) m -= isolated_penalty[sq];
        if (backward) m -= backward_penalty[sq];
        if (their(f - 1) >= r && their(f + 1) >= r) {
            m += PASSED_MG_PER_SCALE * v + (isolated ? PASSED_MG_ISOLATED : PASSED_MG_SUPPORTED);
            if (EG) {
                const int own_king = C == WHITE ? white_king_sq : black_king_sq;
                const int their_king = C == WHITE ? black_king_sq : white_king_sq;
                const int t = sq + FORWARD;
                e += v * (2 * (distance[t][their_king] + PASSED_KING_DISTANCE_BASE) - distance[t][own_king] / 2);
                e += isolated ? PASSED_EG_ISOLATED : PASSED_EG_SUPPORTED;
                if (piece[t] == EMPTY && !square_attacked<true>(t, C)) e += PASSED_FREE_SQUARE_PER_SCALE * v;
                if (pieces_of(THEM) == 0) {
                    // the rule of the square against a bare king
                    const int queening_sq = C == WHITE ? f : 56 + f;
                    const int to_go = distance[queening_sq][their_king] - (side == C ? 0 : 1);
                    if (r < to_go) e += UNSTOPPABLE_PER_SCALE * v;
                }
                if ((C == WHITE ? white_rooks : black_rooks) > 0)
                    for (int x = sq - FORWARD; x >= 0 && x < 64; x -= FORWARD)
                        if (piece[x] == ROOK && colour[x] == C) e += ROOK_BEHIND_PASSER;
            }
        } else {
            // candidate: enough own pawns to force a passer through
            const int ahead_first = C == WHITE ? 0 : row + 2, ahead_last = C == WHITE ? row - 2 : 7;
            const int behind_first = C == WHITE ? row : 0, behind_last = C == WHITE ? 7 : row;
            int defenders = 0, attackers = 0, sentries = 0, supporters = 0;
            if (f > 0) {
                defenders += pawn_of(sq - FORWARD - 1, C);
                attackers += pawn_of(sq + FORWARD - 1, THEM);
                sentries += pawns_on_file(f - 1, ahead_first, ahead_last, THEM);
                supporters += pawns_on_file(f - 1, behind_first, behind_last, C);
            }
            if (f < 7) {
                defenders += pawn_of(sq - FORWARD + 1, C);
                attackers += pawn_of(sq + FORWARD + 1, THEM);
                sentries += pawns_on_file(f + 1, ahead_first, ahead_last, THEM);
                supporters += pawns_on_file(f + 1, behind_first, behind_last, C);
            }
            if (defenders >= attackers && sentries <= supporters) {
                m += CANDIDATE_MG_PER_SCALE * (v + 1);
                e += CANDIDATE_EG_PER_SCALE * (v + 1);
            }
        }
    }

    if (!isolated && own(f) == own(f - 1)) {
        const int t = C == WHITE ? sq : sq ^ 56;   // the table is White's view
        m += duo_bonus[t];
        e += duo_bonus[t];
    }
}

}  // namespace

int white_pawn_mg(int sq) {
    int m, e;
    pawn_terms<WHITE, false>(sq, m, e);
    return m;
}

int white_pawn_eg(int sq) {
    int m, e;
    pawn_terms<WHITE, true>(sq, m, e);
    return e;
}

int black_pawn_mg(int sq) {
    int m, e;
    pawn_terms<BLACK, false>(sq, m, e);
    return m;
}

int black_pawn_eg(int sq) {
    int m, e;
    pawn_terms<BLACK, true>(sq, m, e);
    return e;
}

void white_pawn_mg_eg(int sq, int &mg, int &eg) { pawn_terms<WHITE, true>(sq, mg, eg); }
void black_pawn_mg_eg(int sq, int &mg, int &eg) { pawn_terms<BLACK, true>(sq, mg, eg); }
