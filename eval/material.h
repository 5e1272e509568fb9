// Terms of the material balance and of small fixed patterns. Each adds into
// white_score / black_score (bad bishop of the transition phase: the eg totals).
#pragma once

void imbalance_middlegame();
void imbalance_endgame();
void trapped_bishops();
void blocked_centre_pawns();
// endgame_phase: two bishops against two knights and nothing else earn no pair bonus
void bishop_pair(bool endgame_phase);
void knight_and_rook_pairs();
// Adds into white_total / black_total for each side with one bishop hemmed in by its pawns.
void bad_bishops(int &white_total, int &black_total);
void pawn_shortage();
