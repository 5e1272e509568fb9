#include "eval/pieces.h"

#include "board/geometry.h"
#include "board/position.h"
#include "eval/eval_info.h"
#include "eval/pawns.h"

// Tables are written as White sees the board, rank 8 on top (a8 = index 0);
// a black piece on sq reads them at sq ^ 56.

constexpr int knight_pst[64] = {
  -135, -25, -15, -10, -10, -15, -25, -135,   // rank 8
   -20, -10,   0,   5,   5,   0, -10,  -20,
    -5,   5,  15,  20,  20,  15,   5,   -5,
    -5,   5,  15,  20,  20,  15,   5,   -5,
   -10,   0,  10,  15,  15,  10,   0,  -10,
   -20, -10,   0,   5,   5,   0, -10,  -20,
   -35, -25, -15, -10, -10, -15, -25,  -35,
   -50, -40, -30, -25, -25, -30, -40,  -50,   // rank 1
};

// bonus per own pawn defending a knight that no enemy pawn can ever chase away
constexpr int knight_outpost[64] = {
     0,   0,   0,   0,   0,   0,   0,   0,   // rank 8
     0,   0,   0,   0,   0,   0,   0,   0,
     0,   0,   4,   5,   5,   4,   0,   0,
     0,   2,   5,  10,  10,   5,   2,   0,
     0,   2,   5,  10,  10,   5,   2,   0,
     0,   0,   0,   0,   0,   0,   0,   0,
     0,   0,   0,   0,   0,   0,   0,   0,
     0,   0,   0,   0,   0,   0,   0,   0,   // rank 1
};

constexpr int bishop_pst[64] = {
    -8,  -8,  -6,  -4,  -4,  -6,  -8,  -8,   // rank 8
    -8,   0,  -2,   0,   0,  -2,   0,  -8,
    -6,  -2,   4,   2,   2,   4,  -2,  -6,
    -4,   0,   2,   8,   8,   2,   0,  -4,
    -4,   0,   2,   8,   8,   2,   0,  -4,
    -6,  -2,   4,   2,   2,   4,  -2,  -6,
    -8,   0,  -2,   0,   0,  -2,   0,  -8,
   -18, -18, -16, -14, -14, -16, -18, -18,   // rank 1
};

constexpr int rook_pst[64] = {
    -6,  -3,   0,   3,   3,   0,  -3,  -6,   // rank 8
    -6,  -3,   0,   3,   3,   0,  -3,  -6,
    -6,  -3,   0,   3,   3,   0,  -3,  -6,
    -6,  -3,   0,   3,   3,   0,  -3,  -6,
    -6,  -3,   0,   3,   3,   0,  -3,  -6,
    -6,  -3,   0,   3,   3,   0,  -3,  -6,
    -6,  -3,   0,   3,   3,   0,  -3,  -6,
    -6,  -3,   0,   3,   3,   0,  -3,  -6,   // rank 1
};

constexpr int queen_pst[64] = {
     0,   0,   0,   0,   0,   0,   0,   0,   // rank 8
     0,   0,   0,   0,   0,   0,   0,   0,
     0,   0,   0,   0,   0,   0,   0,   0,
     0,   0,   0,   0,   0,   0,   0,   0,
     0,   0,   0,   0,   0,   0,   0,   0,
     0,   0,   0,   0,   0,   0,   0,   0,
     0,   0,   0,   0,   0,   0,   0,   0,
    -5,  -5,  -5,  -5,  -5,  -5,  -5,  -5,   // rank 1
};

constexpr int king_pst[64] = {
   -70, -60, -80, -90, -90, -80, -60, -70,   // rank 8
   -70, -60, -80, -90, -90, -80, -60, -70,
   -50, -40, -60, -80, -80, -60, -40, -50,
   -30, -20, -40, -60, -60, -40, -20, -30,
   -10,   0, -20, -40, -40, -20,   0, -10,
    10,  20,   0, -20, -20,   0,  20,  10,
    30,  40,  20,   0,   0,  20,  40,  30,
    40,  50,  30,  10,  10,  30,  50,  40,   // rank 1
};

constexpr int knight_eg_pst[64] = {
   -40, -30, -20, -15, -15, -20, -30, -40,   // rank 8
   -30, -20, -10,  -5,  -5, -10, -20, -30,
   -20, -10,   0,   5,   5,   0, -10, -20,
   -15,  -5,   5,  10,  10,   5,  -5, -15,
   -15,  -5,   5,  10,  10,   5,  -5, -15,
   -20, -10,   0,   5,   5,   0, -10, -20,
   -30, -20, -10,  -5,  -5, -10, -20, -30,
   -40, -30, -20, -15, -15, -20, -30, -40,   // rank 1
};

constexpr int bishop_eg_pst[64] = {
   -18, -12,  -9,  -6,  -6,  -9, -12, -18,   // rank 8
   -12,  -6,  -3,   0,   0,  -3,  -6, -12,
    -9,  -3,   0,   3,   3,   0,  -3,  -9,
    -6,   0,   3,   6,   6,   3,   0,  -6,
    -6,   0,   3,   6,   6,   3,   0,  -6,
    -9,  -3,   0,   3,   3,   0,  -3,  -9,
   -12,  -6,  -3,   0,   0,  -3,  -6, -12,
   -18, -12,  -9,  -6,  -6,  -9, -12, -18,   // rank 1
};

constexpr int queen_eg_pst[64] = {
   -24, -16, -12,  -8,  -8, -12, -16, -24,   // rank 8
   -16,  -8,  -4,   0,   0,  -4,  -8, -16,
   -12,  -4,   0,   4,   4,   0,  -4, -12,
    -8,   0,   4,   8,   8,   4,   0,  -8,
    -8,   0,   4,   8,   8,   4,   0,  -8,
   -12,  -4,   0,   4,   4,   0,  -4, -12,
   -16,  -8,  -4,   0,   0,  -4,  -8, -16,
   -24, -16, -12,  -8,  -8, -12, -16, -24,   // rank 1
};

constexpr int king_eg_pst[64] = {
   -72, -48, -36, -24, -24, -36, -48, -72,   // rank 8
   -48, -24, -12,   0,   0, -12, -24, -48,
   -36, -12,   0,  12,  12,   0, -12, -36,
   -24,   0,  12,  24,  24,  12,   0, -24,
   -24,   0,  12,  24,  24,  12,   0, -24,
   -36, -12,   0,  12,  12,   0, -12, -36,
   -48, -24, -12,   0,   0, -12, -24, -48,
   -72, -48, -36, -24, -24, -36, -48, -72,   // rank 1
};

// mobility bonuses by the number of empty squares the piece reaches
constexpr int knight_mobility_bonus[9] = {-10, -4, 2, 8, 14, 18, 22, 24, 25};
constexpr int bishop_mobility_bonus[14] = {-20, -10, 0, 10, 20, 30, 38, 44, 48, 52, 54, 57, 58, 59};
constexpr int rook_mobility_bonus[15] = {-12, -8, -4, 0, 4, 8, 11, 14, 16, 18, 19, 20, 21, 22, 23};
constexpr int rook_eg_mobility_bonus[15] = {-20, -12, -4, 4, 12, 20, 28, 36, 44, 50, 54, 56, 57, 58, 59};
constexpr int queen_mobility_bonus[28] = {
    -10, -8, -6, -4, -2, 0, 2, 4, 6, 8, 10, 12, 13, 14, 15,
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
};
constexpr int queen_eg_mobility_bonus[28] = {
    -20, -15, -10, -5, 0, 5, 10, 15, 19, 23, 27, 29, 30,
    30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
};

// closeness to the enemy king, by king distance 0..7
constexpr int knight_tropism[8] = {0, 2, 2, 2, 0, 0, 0, 0};
constexpr int rook_tropism[8] = {0, 2, 2, 1, 0, 0, 0, 0};
constexpr int queen_tropism[8] = {0, 3, 2, 2, 1, 0, 0, 0};

// knights gain and rooks lose as the own pawns stay on: by own pawn count 0..8
constexpr int knight_pawn_adjust[9] = {-20, -16, -12, -8, -4, 0, 4, 8, 12};
constexpr int rook_pawn_adjust[9] = {15, 12, 9, 6, 3, 0, -3, -6, -9};

// King shelter, per file, from White's side of the board. The own part is read
// by the row of the rearmost own pawn (0: none), the enemy part by the row of the
// rearmost enemy pawn (7: none); Black reads both at 7 - row.
constexpr int shelter_own_part[8] = {-25, -20, -20, -20, -20, -10, 0, -20};
constexpr int shelter_enemy_part[8] = {0, 0, 0, 0, -5, -10, 0, -15};
constexpr int SHELTER_NO_CENTRE_PAWN = -10;   // king on the d- or e-file: per pawnless file
constexpr int FULL_PIECE_MATERIAL = 3220;     // shelter counts fully against a full set of pieces

constexpr int HOME_MINOR_PENALTY = -5;
constexpr int ROOK_SEVENTH_MG = 20;
constexpr int ROOK_SEVENTH_EG = 40;
constexpr int ROOK_OPEN_FILE = 15;
constexpr int ROOK_HALF_OPEN_FILE = 10;
constexpr int ROOK_SHUT_IN = -70;
constexpr int QUEEN_SORTIE = -10;
constexpr int QUEEN_SEVENTH_MG = 10;
constexpr int QUEEN_SEVENTH_EG = 20;
constexpr int CASTLED_CORNER = 40;

constexpr int SEVENTH_ROW = 1;   // the 7th rank as White sees it

namespace {

// A piece's mobility: the empty squares among those it attacks, which are
// added to attacks (the first men on its lines included).
inline int reach_mobility(uint64_t reach, uint64_t &attacks) {
    attacks |= reach;
    return bit_count(reach & ~occupied_squares());
}

inline int loop_knight_mobility(int sq, uint64_t &attacks) { return reach_mobility(GEOMETRY.knight[sq], attacks); }
inline int loop_bishop_mobility(int sq, uint64_t &attacks) {
    return reach_mobility(diagonal_attacks(sq, occupied_squares()), attacks);
}
inline int loop_rook_mobility(int sq, uint64_t &attacks) {
    return reach_mobility(straight_attacks(sq, occupied_squares()), attacks);
}
inline int loop_queen_mobility(int sq, uint64_t &attacks) {
    const uint64_t occupied = occupied_squares();
    return reach_mobility(diagonal_attacks(sq, occupied) | straight_attacks(sq, occupied), attacks);
}

inline bool white_file_empty(int f) { return rear_pawn_row(WHITE, f) == 0; }
inline bool black_file_empty(int f) { return rear_pawn_row(BLACK, f) == 7; }

// +15 on an open file, +10 on a file without own pawns but with enemy ones
inline int rook_file_bonus(int sq, bool white) {
    int f = sq & 7;
    bool own_empty = white ? white_file_empty(f) : black_file_empty(f);
    if (!own_empty) return 0;
    bool enemy_empty = white ? black_file_empty(f) : white_file_empty(f);
    return enemy_empty ? ROOK_OPEN_FILE : ROOK_HALF_OPEN_FILE;
}

// By the king's square as White sees it: the corner squares where a rook is
// walled in by its own king, which stepped aside without castling.
struct WalledCorners { uint64_t by_king[64]; };

constexpr WalledCorners make_walled_corners() {
    WalledCorners w{};
    w.by_king[B1] = w.by_king[C1] = square_bit(A1) | square_bit(A2) | square_bit(B1);
    w.by_king[F1] = w.by_king[G1] = square_bit(H1) | square_bit(H2) | square_bit(G1);
    return w;
}

inline constexpr WalledCorners walled_corners = make_walled_corners();

// a rook on t walled into its corner by its own king on king_t
inline bool rook_shut_in(int t, int king_t) { return (walled_corners.by_king[king_t] >> t) & 1; }

// the queen has left home while a minor piece still waits on its start square
// (the men of prepare_evaluation)
inline bool queen_sortie(int t, int own, int mirror) {
    if (t == D1) return false;
    const uint64_t knight_homes = square_bit(B1 ^ mirror) | square_bit(G1 ^ mirror);
    const uint64_t bishop_homes = square_bit(C1 ^ mirror) | square_bit(F1 ^ mirror);
    return (men_bits[own][KNIGHT] & knight_homes) || (men_bits[own][BISHOP] & bishop_homes);
}

inline int knight_outpost_bonus(int sq, int t, bool white) {
    const int bonus = knight_outpost[t];
    if (bonus == 0) return 0;
    const int f = sq & 7, r = sq >> 3;
    int total = 0;
    if (white) {
        // no black pawn on a neighbour file may still advance to attack the knight
        if (rear_pawn_row(BLACK, f - 1) < r || rear_pawn_row(BLACK, f + 1) < r) return 0;
        if (piece[sq + 7] == PAWN && colour[sq + 7] == WHITE) total += bonus;
        if (piece[sq + 9] == PAWN && colour[sq + 9] == WHITE) total += bonus;
    } else {
        if (rear_pawn_row(WHITE, f - 1) > r || rear_pawn_row(WHITE, f + 1) > r) return 0;
        if (piece[sq - 7] == PAWN && colour[sq - 7] == BLACK) total += bonus;
        if (piece[sq - 9] == PAWN && colour[sq - 9] == BLACK) total += bonus;
    }
    return total;
}

// +40 when the corner the king heads for holds no own piece and no rook at all
inline int castled_corner_bonus(int sq, int own, int mirror) {
    int f = sq & 7, corner;
    if (f <= 2) corner = A1 ^ mirror;
    else if (f >= 5) corner = H1 ^ mirror;
    else return 0;
    if (colour[corner] == own || piece[corner] == ROOK) return 0;
    return CASTLED_CORNER;
}

inline int white_shelter_file(int f) {
    return shelter_own_part[rear_pawn_row(WHITE, f)] + shelter_enemy_part[rear_pawn_row(BLACK, f)];
}

inline int black_shelter_file(int f) {
    return shelter_own_part[7 - rear_pawn_row(BLACK, f)] + shelter_enemy_part[7 - rear_pawn_row(WHITE, f)];
}

// Per-side view of the position for the piece terms.
struct Owner {
    bool white;
    int own;           // colour code
    int mirror;        // 0 for White, 56 for Black: t = sq ^ mirror
    int enemy_king;
    int own_king;
    int own_pawns;
};

template <int C>
inline Owner owner() {
    if (C == WHITE) return {true, WHITE, 0, black_king_sq, white_king_sq, white_pawns};
    return {false, BLACK, 56, white_king_sq, black_king_sq, black_pawns};
}

}  // namespace

int white_king_shelter(int sq) {
    const int f = sq & 7;
    int sum = 0;
    if (f <= 2) {
        sum = white_shelter_file(0) + white_shelter_file(1) + white_shelter_file(2) / 2;
    } else if (f >= 5) {
        sum = white_shelter_file(7) + white_shelter_file(6) + white_shelter_file(5) / 2;
    } else {
        for (int x = f - 1; x <= f + 1; x++)
            if (white_file_empty(x) && black_file_empty(x)) sum += SHELTER_NO_CENTRE_PAWN;
    }
    return sum * black_piece_material / FULL_PIECE_MATERIAL;
}

int black_king_shelter(int sq) {
    const int f = sq & 7;
    int sum = 0;
    if (f <= 2) {
        sum = black_shelter_file(0) + black_shelter_file(1) + black_shelter_file(2) / 2;
    } else if (f >= 5) {
        sum = black_shelter_file(7) + black_shelter_file(6) + black_shelter_file(5) / 2;
    } else {
        for (int x = f - 1; x <= f + 1; x++)
            if (white_file_empty(x) && black_file_empty(x)) sum += SHELTER_NO_CENTRE_PAWN;
    }
    return sum * white_piece_material / FULL_PIECE_MATERIAL;
}

namespace {

// A term's two values: what it is worth in the middlegame and in the endgame.
// The opening phase books the first, the endgame phase the second, and the
// transition phase both, into the totals it blends.
struct MgEg {
    int mg, eg;
};

// Which totals a piece loop adds into.
enum Booking { MG_ONLY, MG_AND_EG, EG_ONLY };

// The rules are forced inline into each booking, so that the half a phase
// does not book is left out rather than worked out and thrown away.
#define PIECE_RULE inline __attribute__((always_inline))

PIECE_RULE MgEg knight_rule(int sq, int t, const Owner &o) {
    const int shared = knight_mobility_bonus[loop_knight_mobility(sq, piece_attacks[o.own])] + knight_pawn_adjust[o.own_pawns];
    MgEg r = {knight_pst[t] + shared + knight_outpost_bonus(sq, t, o.white) + knight_tropism[distance[sq][o.enemy_king]],
              knight_eg_pst[t] + shared};
    if (t == B1 || t == G1) r.mg += HOME_MINOR_PENALTY;
    return r;
}

PIECE_RULE MgEg bishop_rule(int sq, int t, const Owner &o) {
    const int mobility = bishop_mobility_bonus[loop_bishop_mobility(sq, piece_attacks[o.own])];
    MgEg r = {bishop_pst[t] + mobility, bishop_eg_pst[t] + mobility};
    if (t == C1 || t == F1) r.mg += HOME_MINOR_PENALTY;
    (o.white ? white_bishop_colour : black_bishop_colour) = square_colour[sq];
    return r;
}

PIECE_RULE MgEg rook_rule(int sq, int t, const Owner &o) {
    const int mobility = loop_rook_mobility(sq, piece_attacks[o.own]);
    const int shared = rook_file_bonus(sq, o.white) + rook_pawn_adjust[o.own_pawns];
    MgEg r = {rook_pst[t] + rook_mobility_bonus[mobility] + shared + rook_tropism[distance[sq][o.enemy_king]],
              rook_eg_mobility_bonus[mobility] + shared};
    if ((t >> 3) == SEVENTH_ROW) {
        r.mg += ROOK_SEVENTH_MG;
        r.eg += ROOK_SEVENTH_EG;
    }
    if (rook_shut_in(t, o.own_king ^ o.mirror)) r.mg += ROOK_SHUT_IN;
    return r;
}

PIECE_RULE MgEg queen_rule(int sq, int t, const Owner &o) {
    const int mobility = loop_queen_mobility(sq, piece_attacks[o.own]);
    MgEg r = {queen_pst[t] + queen_mobility_bonus[mobility] + queen_tropism[distance[sq][o.enemy_king]],
              queen_eg_pst[t] + queen_eg_mobility_bonus[mobility]};
    if (queen_sortie(t, o.own, o.mirror)) r.mg += QUEEN_SORTIE;
    if ((t >> 3) == SEVENTH_ROW) {
        r.mg += QUEEN_SEVENTH_MG;
        r.eg += QUEEN_SEVENTH_EG;
    }
    return r;
}

PIECE_RULE MgEg king_rule(int sq, int t, const Owner &o) {
    return {king_pst[t] + castled_corner_bonus(sq, o.own, o.mirror) +
                (o.white ? white_king_shelter(sq) : black_king_shelter(sq)),
            king_eg_pst[t]};
}

// A piece's term booked as B says into its owner's totals. Where only one
// total is wanted the other half is never used, and the compiler leaves it out.
template <Booking B>
PIECE_RULE void book(const Owner &o, const MgEg &r) {
    if (B == MG_ONLY) (o.white ? white_score : black_score) += r.mg;
    else if (B == EG_ONLY) (o.white ? white_score : black_score) += r.eg;
    else {
        (o.white ? white_mg : black_mg) += r.mg;
        (o.white ? white_eg : black_eg) += r.eg;
    }
}

// The term of the piece on sq, booked as B says.
template <int C, Booking B>
PIECE_RULE void piece_term(int sq) {
    const Owner o = owner<C>();
    const int t = sq ^ o.mirror;
    MgEg r;
    switch (piece[sq]) {
    case PAWN: pawn_term(sq, r.mg, r.eg); break;
    case KNIGHT: r = knight_rule(sq, t, o); break;
    case BISHOP: r = bishop_rule(sq, t, o); break;
    case ROOK: r = rook_rule(sq, t, o); break;
    case QUEEN: r = queen_rule(sq, t, o); break;
    case KING: r = king_rule(sq, t, o); break;
    default: return;
    }
    book<B>(o, r);
}

template <Booking B>
inline void booked_piece_term(int sq) {
    if (colour[sq] == WHITE) piece_term<WHITE, B>(sq);
    else piece_term<BLACK, B>(sq);
}

}  // namespace

void opening_piece_term(int sq) { booked_piece_term<MG_ONLY>(sq); }
void transition_piece_term(int sq) { booked_piece_term<MG_AND_EG>(sq); }
void endgame_piece_term(int sq) { booked_piece_term<EG_ONLY>(sq); }

namespace {

// The rule on each square of squares, in ascending order, booked as B says.
template <Booking B, class Rule>
PIECE_RULE void each_piece(uint64_t squares, const Owner &o, Rule rule) {
    for (uint64_t b = squares; b; b &= b - 1) {
        const int sq = __builtin_ctzll(b);
        book<B>(o, rule(sq, sq ^ o.mirror, o));
    }
}

// One side's pieces kind by kind, each kind in the order of its squares, so
// that the rule to apply is known before the loop rather than at every square.
template <int C, Booking B>
PIECE_RULE void side_piece_loop() {
    const Owner o = owner<C>();
    const uint64_t *men = men_bits[C];
    each_piece<B>(men[KNIGHT], o, knight_rule);
    each_piece<B>(men[BISHOP], o, bishop_rule);
    each_piece<B>(men[ROOK], o, rook_rule);
    each_piece<B>(men[QUEEN], o, queen_rule);
    book<B>(o, king_rule(o.own_king, o.own_king ^ o.mirror, o));
}

// The pieces of both sides, then the pawns of both sides from their table
// entry (the same sums as pawn_term square by square).
template <Booking B>
PIECE_RULE void piece_loop() {
    side_piece_loop<WHITE, B>();
    side_piece_loop<BLACK, B>();
    const PawnEntry &p = *pawn_info;
    if (B == MG_ONLY) {
        white_score += p.mg[WHITE];
        black_score += p.mg[BLACK];
        return;
    }
    const int white_eg_pawns = p.eg[WHITE] + passed_pawn_extras(WHITE);
    const int black_eg_pawns = p.eg[BLACK] + passed_pawn_extras(BLACK);
    if (B == EG_ONLY) {
        white_score += white_eg_pawns;
        black_score += black_eg_pawns;
        return;
    }
    white_mg += p.mg[WHITE];
    black_mg += p.mg[BLACK];
    white_eg += white_eg_pawns;
    black_eg += black_eg_pawns;
}

// Each loop in two copies, each out of line, so that the choice costs a test
// and a jump: compiled to count bits in one instruction, and portable.
BIT_COUNTING_COPY void opening_piece_terms_counting() { piece_loop<MG_ONLY>(); }
BIT_COUNTING_COPY void transition_piece_terms_counting() { piece_loop<MG_AND_EG>(); }
BIT_COUNTING_COPY void endgame_piece_terms_counting() { piece_loop<EG_ONLY>(); }
__attribute__((noinline)) void opening_piece_terms_portable() { piece_loop<MG_ONLY>(); }
__attribute__((noinline)) void transition_piece_terms_portable() { piece_loop<MG_AND_EG>(); }
__attribute__((noinline)) void endgame_piece_terms_portable() { piece_loop<EG_ONLY>(); }

}  // namespace

void opening_piece_terms() {
    if (use_bit_counting_copy) opening_piece_terms_counting();
    else opening_piece_terms_portable();
}
void transition_piece_terms() {
    if (use_bit_counting_copy) transition_piece_terms_counting();
    else transition_piece_terms_portable();
}
void endgame_piece_terms() {
    if (use_bit_counting_copy) endgame_piece_terms_counting();
    else endgame_piece_terms_portable();
}
