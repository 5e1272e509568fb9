// Quiescence search: captures and queen promotions until the position is quiet.
#pragma once

#include "board/movegen.h"
#include "board/position.h"

// Both sides' piece and pawn material, the measure of the game phase.
inline int both_sides_material() {
    return white_piece_material + black_piece_material + white_pawn_material + black_pawn_material;
}

// Fail-hard alpha-beta over captures with a stand-pat score; never looks at check.
int quiesce(int alpha, int beta);
