// Quiescence search: captures and queen promotions until the position is quiet.
#pragma once

#include "board/movegen.h"
#include "board/position.h"
#include "eval/evaluate.h"

// At or below this total material every capture is worth trying: no delta
// pruning in the endgame phase, nor at its one total above, the lowest of the
// transition, where the evaluation's blend is the endgame score alone.
constexpr int DELTA_PHASE_MATERIAL = ENDGAME_MATERIAL_CEILING + 1;

// Fail-hard alpha-beta over captures with a stand-pat score; never looks at check.
int quiesce(int alpha, int beta);
