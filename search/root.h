// The root search: book, iterative deepening, thinking output.
#pragma once

#include "board/position.h"

// Finds the move for search_mode; returns no_move when no iteration ran or the
// position has no legal move.
Move root_search();
