/*
 * Defines the per-thread totals, attack sets and bishop shades that the evaluation terms share,
 * plus one constant table of square shades, indexed from a8 to h1.
 */
#include "eval/eval_info.h"

thread_local int white_score, black_score;
thread_local int white_mg, white_eg, black_mg, black_eg;
thread_local uint64_t piece_attacks[2];
thread_local int white_bishop_colour, black_bishop_colour;
thread_local const PawnEntry *pawn_info;

const int square_colour[64] = {
    0, 1, 0, 1, 0, 1, 0, 1,   // rank 8
    1, 0, 1, 0, 1, 0, 1, 0,
    0, 1, 0, 1, 0, 1, 0, 1,
    1, 0, 1, 0, 1, 0, 1, 0,
    0, 1, 0, 1, 0, 1, 0, 1,
    1, 0, 1, 0, 1, 0, 1, 0,
    0, 1, 0, 1, 0, 1, 0, 1,
    1, 0, 1, 0, 1, 0, 1, 0,   // rank 1
};
