// Quiescence search: captures and queen promotions until the position is quiet.
#pragma once

#include "board/movegen.h"
#include "board/position.h"

// Fail-hard alpha-beta over captures with a stand-pat score; never looks at check.
int quiesce(int alpha, int beta);
