// Pressure on the squares around each king, for a side with a queen and at
// least two other pieces.
#pragma once

// Adds each side's bonus for attacking the enemy king into white_score /
// black_score, after a piece loop of this evaluation: with the squares the
// pieces were found to attack there (piece_attacks).
void king_attack_after_piece_loop();
