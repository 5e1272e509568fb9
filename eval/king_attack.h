// Pressure on the squares around each king, for a side with a queen and at
// least two other pieces.
#pragma once

// 1 when a pawn, knight, bishop, rook or queen of the opponent of `defender`
// attacks sq: is_attacked with the enemy king left out.
int is_attacked_no_king(int sq, int defender);

// Adds each side's bonus for attacking the enemy king into white_score / black_score
// (reads the men and occupied bits of prepare_evaluation).
void king_attack();

// The same after a piece loop of this evaluation, with the squares the pieces
// were found to attack there (piece_attacks) instead of finding them again.
void king_attack_after_piece_loop();
