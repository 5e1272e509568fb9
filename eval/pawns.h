// Pawn structure and passed pawns: doubled, isolated, backward, duos, passed
// and candidate passed pawns. Each function scores the pawn on sq from its
// owner's point of view, from the entry of the position's pawns (pawn_info).
#pragma once

#include "board/position.h"
#include "eval/cache.h"
#include "eval/eval_info.h"

// Both values of the pawn on sq beyond its square: its structure and, for a
// passed pawn, the endgame extras.
void pawn_structure_term(int sq, int &mg, int &eg);

// The whole term of the pawn on sq, both values: its square table, its
// structure and, for a passed pawn, the endgame extras.
void pawn_term(int sq, int &mg, int &eg);

// The entry of the position's pawns, from the calling thread's pawn table
// (eval/cache.h) when it holds them and else worked out (and kept there,
// when the thread has one); what the terms read of the pawns comes from it
// (pawn_info, rear_pawn_row).
const PawnEntry &probe_pawns();

// The pawn table entry probe_pawns reads for the position's pawns.
inline PawnEntry &pawn_slot() { return pawn_table[pawn_key & (PAWN_TABLE_ENTRIES - 1)]; }

// Asks the processor to fetch that entry now, so that a probe soon after finds
// it in the cache.
inline void pawn_prefetch() {
    if (pawn_table) __builtin_prefetch(&pawn_slot());
}

// The endgame extras of all passed pawns of colour c (of pawn_info), which
// depend on the kings and pieces as well.
int passed_pawn_extras(int c);
