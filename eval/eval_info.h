// The scratch state of one full evaluation: what the preparation pass finds
// on the board and the running totals every term adds into. The evaluator
// fills it, the terms read and add to it; it means nothing between calls.
#pragma once

#include <cstdint>

extern thread_local int white_score, black_score;       // running totals, each from its own side's view
extern thread_local int white_mg, white_eg, black_mg, black_eg;   // the two totals of the transition phase
extern thread_local int occupied_squares[64];           // occupied squares in ascending order, kings and pawns too
extern thread_local int occupied_count;
extern thread_local int white_rear_pawn_row[10];        // by file + 1: largest row of a white pawn, 0 for none
extern thread_local int black_rear_pawn_row[10];        // by file + 1: smallest row of a black pawn, 7 for none
extern thread_local int white_bishop_colour, black_bishop_colour;   // square_colour of the side's (last) bishop
extern thread_local int white_pawns_on_colour[2], black_pawns_on_colour[2];   // own pawns by square_colour
extern thread_local uint64_t occupied_bits;             // bit n set when square n holds a man
extern const int square_colour[64];        // 0 on light squares (a8, h1), 1 on dark ones
