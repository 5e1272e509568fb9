#include "eval/pawns.h"

#include "board/attack.h"
#include "board/position.h"
#include "eval/cache.h"
#include "eval/eval_info.h"

// Tables are written as White sees the board; a black pawn on sq reads them at sq ^ 56.
constexpr int pawn_pst[64] = {
     0,   0,   0,   0,   0,   0,   0,   0,   // rank 8
     5,  10,  15,  20,  20,  15,  10,   5,
     4,   8,  12,  16,  16,  12,   8,   4,
     3,   6,   9,  12,  12,   9,   6,   3,
     2,   4,   6,   8,   8,   6,   4,   2,
     1,   2,   3,   4,   4,   3,   2,   1,
     0,   0,   0,  -5,  -5,   0,   0,   0,
     0,   0,   0,   0,   0,   0,   0,   0,   // rank 1
};

constexpr int CENTRE_PAWN_AT_HOME = -10;   // d2 or e2 not yet moved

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
    return row_seen_by<C>(rear_pawn_row(P, f));
}

inline int pieces_of(int c) {
    return c == WHITE ? white_knights + white_bishops + white_rooks + white_queens
                      : black_knights + black_bishops + black_rooks + black_queens;
}

// Both values of a pawn of colour C on sq as far as the pawns decide them;
// passed tells whether it is a passed pawn, whose endgame value then gains
// passer_extras as well.
template <int C>
inline void pawn_structure(int sq, int &m, int &e, bool &passed) {
    constexpr int THEM = 1 - C;
    constexpr int FORWARD = C == WHITE ? -8 : 8;   // one step toward promotion
    const auto own = [](int file) { return rear_row<C, C>(file); };
    const auto their = [](int file) { return rear_row<C, THEM>(file); };
    const int f = sq & 7, row = sq >> 3, r = row_seen_by<C>(row);
    const int v = passed_scale[7 - r];
    bool isolated = false, backward = false;
    m = 0;
    e = 0;
    passed = false;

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
            passed = true;
            m += PASSED_MG_PER_SCALE * v + (isolated ? PASSED_MG_ISOLATED : PASSED_MG_SUPPORTED);
            e += isolated ? PASSED_EG_ISOLATED : PASSED_EG_SUPPORTED;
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

// The endgame value of a passed pawn of colour C on sq beyond what the pawns
// decide: the kings' distances, the square in front, the rule of the square
// against a bare king and a rook behind it.
template <int C>
inline int passer_extras(int sq) {
    constexpr int THEM = 1 - C;
    constexpr int FORWARD = C == WHITE ? -8 : 8;
    const int f = sq & 7, r = row_seen_by<C>(sq >> 3);
    const int v = passed_scale[7 - r];
    const int own_king = C == WHITE ? white_king_sq : black_king_sq;
    const int their_king = C == WHITE ? black_king_sq : white_king_sq;
    const int t = sq + FORWARD;
    int e = v * (2 * (distance[t][their_king] + PASSED_KING_DISTANCE_BASE) - distance[t][own_king] / 2);
    if (piece[t] == EMPTY && !is_attacked(t, C)) e += PASSED_FREE_SQUARE_PER_SCALE * v;
    if (pieces_of(THEM) == 0) {
        // the rule of the square against a bare king
        const int queening_sq = C == WHITE ? f : 56 + f;
        const int to_go = distance[queening_sq][their_king] - (side == C ? 0 : 1);
        if (r < to_go) e += UNSTOPPABLE_PER_SCALE * v;
    }
    if ((C == WHITE ? white_rooks : black_rooks) > 0)
        for (int x = sq - FORWARD; x >= 0 && x < 64; x -= FORWARD)
            if (piece[x] == ROOK && colour[x] == C) e += ROOK_BEHIND_PASSER;
    return e;
}

// Both values of a pawn of colour C on sq; without EG the endgame-only king
// and square tests of a passed pawn are skipped.
template <int C, bool EG>
inline void pawn_terms(int sq, int &m, int &e) {
    bool passed;
    pawn_structure<C>(sq, m, e, passed);
    if (EG && passed) e += passer_extras<C>(sq);
}

}  // namespace


namespace {

// The square of a pawn of colour C on sq: its table value in both phases,
// and in the middlegame a centre pawn still at home.
template <int C>
inline void pawn_square_term(int sq, int &mg, int &eg) {
    const int t = C == WHITE ? sq : sq ^ 56;
    mg += pawn_pst[t];
    eg += pawn_pst[t];
    if (t == D2 || t == E2) mg += CENTRE_PAWN_AT_HOME;
}


// The pawn-only part of the terms of side C's pawns, added into p.
template <int C>
void side_structure(uint64_t pawns, PawnEntry &p) {
    int mg = 0, eg = 0;
    uint64_t passed = 0;
    for (; pawns; pawns &= pawns - 1) {
        const int sq = __builtin_ctzll(pawns);
        int m, e;
        bool is_passed;
        pawn_structure<C>(sq, m, e, is_passed);
        mg += m;
        eg += e;
        pawn_square_term<C>(sq, mg, eg);
        if (is_passed) passed |= uint64_t(1) << sq;
    }
    p.mg[C] = mg;
    p.eg[C] = eg;
    p.passed[C] = passed;
}

// The entry of the board's pawns, worked out from scratch into p.
void fill_entry(PawnEntry &p) {
    uint64_t pawns[2] = {0, 0};
    // by file + 1, the files beside the board as files without pawns
    int8_t rows[2][10], counts[2][2] = {{0, 0}, {0, 0}};
    for (int f = 0; f < 10; f++) {
        rows[WHITE][f] = 0;
        rows[BLACK][f] = 7;
    }
    for (int sq = 0; sq < 64; sq++) {
        if (piece[sq] != PAWN) continue;
        const int c = colour[sq], f = sq & 7, r = sq >> 3;
        pawns[c] |= uint64_t(1) << sq;
        counts[c][square_colour[sq]]++;
        if (c == WHITE ? r > rows[WHITE][f + 1] : r < rows[BLACK][f + 1]) rows[c][f + 1] = int8_t(r);
    }
    for (int c = BLACK; c <= WHITE; c++) {
        for (int f = 0; f < 10; f++) p.rear_row[c][f] = rows[c][f];
        p.on_colour[c][0] = counts[c][0];
        p.on_colour[c][1] = counts[c][1];
    }
    pawn_info = &p;   // the structure terms read the rows
    side_structure<WHITE>(pawns[WHITE], p);
    side_structure<BLACK>(pawns[BLACK], p);
    p.key = pawn_key;
}

thread_local PawnEntry unstored;      // the entry of a thread without a table

}  // namespace

void pawn_structure_term(int sq, int &mg, int &eg) {
    if (colour[sq] == WHITE) pawn_terms<WHITE, true>(sq, mg, eg);
    else pawn_terms<BLACK, true>(sq, mg, eg);
}

void pawn_term(int sq, int &mg, int &eg) {
    pawn_structure_term(sq, mg, eg);
    if (colour[sq] == WHITE) pawn_square_term<WHITE>(sq, mg, eg);
    else pawn_square_term<BLACK>(sq, mg, eg);
}

const PawnEntry &probe_pawns() {
    PawnEntry &p = pawn_table ? pawn_slot() : unstored;
    if (p.key != pawn_key || !pawn_table) fill_entry(p);
    return p;
}

int passed_pawn_extras(int c) {
    int e = 0;
    if (c == WHITE)
        for (uint64_t b = pawn_info->passed[WHITE]; b; b &= b - 1) e += passer_extras<WHITE>(__builtin_ctzll(b));
    else
        for (uint64_t b = pawn_info->passed[BLACK]; b; b &= b - 1) e += passer_extras<BLACK>(__builtin_ctzll(b));
    return e;
}
