// The memory of quiet moves that refuted: killers by ply and history counters
// by squares. The search writes it, the generator reads it to order the quiet
// moves of every node.
#pragma once

#include "board/position.h"

constexpr int MAX_PLY = 64;   // rows of every table indexed by ply

// Each search thread's own, for one search: emptied when the thread starts
// it (reset_ordering_tables).
extern thread_local Move mate_killer[MAX_PLY];   // last move that cut off with a mate score, per ply
extern thread_local Move killer1[MAX_PLY];       // last quiet move that cut off, per ply
extern thread_local Move killer2[MAX_PLY];       // the move that was killer1 before it
extern thread_local int history[64][64];         // by from and to: how often and how deep a move raised alpha
