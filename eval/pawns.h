// Pawn structure and passed pawns: doubled, isolated, backward, duos, passed
// and candidate passed pawns. Each function scores the pawn on sq from its
// owner's point of view; the rear-pawn rows must be complete for the board.
#pragma once

int white_pawn_mg(int sq);
int white_pawn_eg(int sq);
int black_pawn_mg(int sq);
int black_pawn_eg(int sq);

// Both values in one pass, for the transition phase that needs both.
void white_pawn_mg_eg(int sq, int &mg, int &eg);
void black_pawn_mg_eg(int sq, int &mg, int &eg);
