// Pseudo-legal move generation with ordering scores, and the reading of
// moves typed in coordinate notation.
#pragma once

#include "board/position.h"

// Ordering scores given while generating.
constexpr int SCORE_PROMO_Q = 3000050;
constexpr int SCORE_PROMO_N = 2300000;
constexpr int SCORE_PROMO_R = 2200000;
constexpr int SCORE_PROMO_B = 2100000;
constexpr int SCORE_MATE_KILLER = 5000000;
constexpr int SCORE_KILLER1 = 2800000;
constexpr int SCORE_KILLER1_BEFORE = 2700000;   // killer1 of two plies up
constexpr int SCORE_KILLER2 = 2600000;
constexpr int SCORE_KILLER2_BEFORE = 2500000;   // killer2 of two plies up
constexpr int SCORE_GOOD_CAPTURE = 3000000;     // plus 100 x victim code minus attacker code
constexpr int BAD_CAPTURE_PENALTY = 1000;       // below every quiet move
constexpr int BAD_CAPTURE_MARGIN = 50;

// Writes every pseudo-legal move of the side to move into list (room for
// MAX_MOVES) and returns how many. Castling comes from the rights alone; make_move
// does every remaining legality test.
int generate_moves(Move *list);

// The same moves, every score 0 but the promotions', for counting them
// (perft): kind by kind, the pawns' all at once, rather than in the order of
// the men, which a count does not need.
int generate_unscored_moves(Move *list);

// The same generation for counting the legal moves without playing them
// (perft's last ply): the moves of the men off `watched` are counted, not
// written (all of them legal when watched is watched_men()); those of the
// men on it, castling and en passant are written into list as
// generate_unscored_moves writes them, listed gets their number, and
// count_legal_moves judges them. Returns the count.
int count_unwatched_moves(uint64_t watched, Move *list, int &listed);

// Ordering scores of the captures the quiescence search tries.
constexpr int CAPTURE_BASE = SCORE_GOOD_CAPTURE;   // plus 100 x victim code minus attacker code
constexpr int QUEENING_SCORE = SCORE_PROMO_Q;      // a pawn reaching the last rank, by push or capture
constexpr int LOSING_CAPTURE = -1;           // flagged by is_bad_capture: generated, never searched
constexpr int EN_PASSANT_SCORE = 0;

// Writes the captures, queen promotions and en-passant captures of the side to
// move, with the scores above, in the order of generate_moves' men and lines;
// returns how many.
int generate_captures(Move *list);

// 1 when a piece other than a pawn takes something worth clearly less than
// itself on a square an enemy pawn guards.
int is_bad_capture(int from, int to);

// The move type a coordinate text means for the piece on `from` (0 for an
// ordinary move, which the caller turns into MOVE_NORMAL).
int move_type_from_text(int from, int to, const char *text);

// The square a file letter and rank digit name (a8 = 0, h1 = 63), or -1 when
// the first two characters are no square.
int square_from_text(const char *text);

// The four characters of a move's squares plus the promotion letter, for output.
void move_to_text(const Move &m, char *out);
