// Terms of single pieces: square tables, mobility, outposts, open files,
// early queen sorties, the castled corner and the king's pawn shelter.
#pragma once

// Pawn shelter of a king on sq, scaled by the opponent's piece material.
int white_king_shelter(int sq);
int black_king_shelter(int sq);

// The terms of the piece on sq for each phase, added into its owner's totals:
// white_score / black_score, or in the transition phase the mg and eg totals.
void opening_piece_term(int sq);
void transition_piece_term(int sq);
void endgame_piece_term(int sq);

// The piece loops over the men of prepare_evaluation, one per phase; the
// pawns come from their table entry (pawn_info).
void opening_piece_terms();
void transition_piece_terms();
void endgame_piece_terms();
