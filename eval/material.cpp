/*
 * Adds small bonuses and penalties for piece imbalance, piece pairs and a few fixed square
 * patterns to the evaluation. The terms read the shared piece counts, piece material and board
 * arrays, and add into white_score and black_score, while bad_bishops adds into totals its caller
 * passes in. Penalties are stored as negative numbers, so they too are added, to the side that
 * suffers them. The terms don't read each other's results, but bad_bishops needs the bishop
 * colours that the piece loop's bishop_rule stores, so that loop must come first.
 */
#include "eval/material.h"

#include "board/position.h"
#include "eval/eval_info.h"

// by the number of pawns on the board: the pair shines on an open board
constexpr int bishop_pair_bonus[17] = {50, 50, 50, 50, 50, 45, 45, 40, 40, 35, 35, 30, 30, 30, 30, 30, 30};
// by the number of own pawns on the bishop's square colour
constexpr int bad_bishop_penalty[9] = {0, 0, 0, -45, -60, -75, -90, -105, -120};
// Matches the first non-zero entry of bad_bishop_penalty; raising it alone would cut off the -45
// step.
constexpr int BAD_BISHOP_MIN_PAWNS = 3;

constexpr int PAIR_NO_ENEMY_BISHOP = 20;
constexpr int PAIR_NO_ENEMY_MINOR = 30;
constexpr int TWO_BISHOPS_MATERIAL = 2 * BISHOP_VALUE;   // two bishops and nothing else
constexpr int TWO_KNIGHTS_MATERIAL = 2 * KNIGHT_VALUE;
constexpr int KNIGHT_PAIR_PENALTY = -8;
constexpr int ROOK_PAIR_PENALTY = -16;
constexpr int TRAPPED_BISHOP = -160;
constexpr int BLOCKED_CENTRE_PAWN = -20;
constexpr int NO_PAWN_LEFT = -50;
constexpr int ONE_PAWN_LEFT = -25;

// Material lead in pieces (no pawns), first matching line decides.
constexpr int LEAD_ROOK = ROOK_VALUE, LEAD_MINOR = KNIGHT_VALUE, LEAD_EXCHANGE = ROOK_VALUE - BISHOP_VALUE;
constexpr int IMBALANCE_MG_ROOK = 200, IMBALANCE_MG_MINOR = 100, IMBALANCE_MG_EXCHANGE = 50;
constexpr int IMBALANCE_EG_ROOK = 50, IMBALANCE_EG_MINOR = 50, IMBALANCE_EG_EXCHANGE = 25;
constexpr int IMBALANCE_MG_MINORS = 50, MG_MINORS_NEEDED = 2;   // more minor pieces for the same material
constexpr int IMBALANCE_EG_MINORS = 25, EG_MINORS_NEEDED = 3;
constexpr int LONE_QUEEN_MG = 50, LONE_QUEEN_EG = 25;

namespace {

inline bool is(int sq, int kind, int c) { return piece[sq] == kind && colour[sq] == c; }

// Adds to the leader the bonus of the first matching line of the table.
inline void imbalance(int rook_lead, int minor_lead, int exchange_lead, int minors_bonus, int minors_needed,
                      int lone_queen) {
    // The thresholds must run from largest to smallest: a middlegame lead of a full rook earns 200
    // alone, not 200 + 100 + 50.
    const int d = white_piece_material - black_piece_material;
    // Counts only when neither side leads by an exchange or more. Four minors against two give 50
    // in the middlegame but nothing in the endgame, where three more are needed.
    const int m = (white_bishops + white_knights) - (black_bishops + black_knights);
    if (d >= LEAD_ROOK) white_score += rook_lead;
    else if (d <= -LEAD_ROOK) black_score += rook_lead;
    else if (d >= LEAD_MINOR) white_score += minor_lead;
    else if (d <= -LEAD_MINOR) black_score += minor_lead;
    else if (d >= LEAD_EXCHANGE) white_score += exchange_lead;
    else if (d <= -LEAD_EXCHANGE) black_score += exchange_lead;
    else if (m >= minors_needed) white_score += minors_bonus;
    else if (m <= -minors_needed) black_score += minors_bonus;

    // Stands outside the chain above, so it comes on top: a rook's lead with the only queen makes
    // 200 + 50 in the middlegame.
    if (white_queens > 0 && black_queens == 0) white_score += lone_queen;
    else if (black_queens > 0 && white_queens == 0) black_score += lone_queen;
}

// a bishop caught behind the pawns in the enemy's corner
inline bool corner_trap(int first, int second, int own, int pawn_a, int pawn_b) {
    // One bishop on either square is enough, and a corner is charged once at most.
    if (!is(first, BISHOP, own) && !is(second, BISHOP, own)) return false;
    return is(pawn_a, PAWN, 1 - own) && is(pawn_b, PAWN, 1 - own);
}

}  // namespace

void imbalance_middlegame() {
    imbalance(IMBALANCE_MG_ROOK, IMBALANCE_MG_MINOR, IMBALANCE_MG_EXCHANGE, IMBALANCE_MG_MINORS, MG_MINORS_NEEDED,
              LONE_QUEEN_MG);
}

void imbalance_endgame() {
    imbalance(IMBALANCE_EG_ROOK, IMBALANCE_EG_MINOR, IMBALANCE_EG_EXCHANGE, IMBALANCE_EG_MINORS, EG_MINORS_NEEDED,
              LONE_QUEEN_EG);
}

void trapped_bishops() {
    // From a2 and b1 the diagonals lead out only through b3 and c2, so both pawns must be there.
    if (corner_trap(A2, B1, BLACK, B3, C2)) black_score += TRAPPED_BISHOP;
    if (corner_trap(H2, G1, BLACK, G3, F2)) black_score += TRAPPED_BISHOP;
    if (corner_trap(A7, B8, WHITE, B6, C7)) white_score += TRAPPED_BISHOP;
    if (corner_trap(H7, G8, WHITE, G6, F7)) white_score += TRAPPED_BISHOP;
}

void blocked_centre_pawns() {
    // A man of either colour in front blocks the pawn. The two files are charged separately, up to
    // -40 a side.
    if (is(D2, PAWN, WHITE) && piece[D3] != EMPTY) white_score += BLOCKED_CENTRE_PAWN;
    if (is(E2, PAWN, WHITE) && piece[E3] != EMPTY) white_score += BLOCKED_CENTRE_PAWN;
    if (is(D7, PAWN, BLACK) && piece[D6] != EMPTY) black_score += BLOCKED_CENTRE_PAWN;
    if (is(E7, PAWN, BLACK) && piece[E6] != EMPTY) black_score += BLOCKED_CENTRE_PAWN;
}

void bishop_pair(bool endgame_phase) {
    const int pawns = white_pawns + black_pawns;
    // Exactly two bishops, so a third one forfeits the bonus. The material test leaves pawns out,
    // so the exception holds with pawns on the board.
    if (white_bishops == 2 &&
        !(endgame_phase && white_piece_material == TWO_BISHOPS_MATERIAL && black_piece_material == TWO_KNIGHTS_MATERIAL)) {
        white_score += bishop_pair_bonus[pawns];
        // With 10 pawns left the pair earns 35, plus 20 if Black has knights but no bishop, or
        // plus 30 if he has neither.
        if (black_bishops == 0) white_score += black_knights == 0 ? PAIR_NO_ENEMY_MINOR : PAIR_NO_ENEMY_BISHOP;
    }
    if (black_bishops == 2 &&
        !(endgame_phase && black_piece_material == TWO_BISHOPS_MATERIAL && white_piece_material == TWO_KNIGHTS_MATERIAL)) {
        black_score += bishop_pair_bonus[pawns];
        if (white_bishops == 0) black_score += white_knights == 0 ? PAIR_NO_ENEMY_MINOR : PAIR_NO_ENEMY_BISHOP;
    }
}

void knight_and_rook_pairs() {
    if (white_knights == 2) white_score += KNIGHT_PAIR_PENALTY;
    if (black_knights == 2) black_score += KNIGHT_PAIR_PENALTY;
    if (white_rooks == 2) white_score += ROOK_PAIR_PENALTY;
    if (black_rooks == 2) black_score += ROOK_PAIR_PENALTY;
}

void bad_bishops(int &white_total, int &black_total) {
    // With fewer than three pawns the count below couldn't reach the minimum, so it is skipped.
    if (white_bishops == 1 && white_pawns >= BAD_BISHOP_MIN_PAWNS) {
        const int count = pawns_on_colour(WHITE, white_bishop_colour);
        // Five own pawns on the bishop's colour cost 75.
        if (count >= BAD_BISHOP_MIN_PAWNS) white_total += bad_bishop_penalty[count];
    }
    if (black_bishops == 1 && black_pawns >= BAD_BISHOP_MIN_PAWNS) {
        const int count = pawns_on_colour(BLACK, black_bishop_colour);
        if (count >= BAD_BISHOP_MIN_PAWNS) black_total += bad_bishop_penalty[count];
    }
}

void pawn_shortage() {
    if (white_pawns == 0) white_score += NO_PAWN_LEFT;
    else if (white_pawns == 1) white_score += ONE_PAWN_LEFT;
    if (black_pawns == 0) black_score += NO_PAWN_LEFT;
    else if (black_pawns == 1) black_score += ONE_PAWN_LEFT;
}
