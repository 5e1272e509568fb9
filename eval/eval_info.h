// The scratch state of one full evaluation: what the preparation pass finds
// on the board and the running totals every term adds into. The evaluator
// fills it, the terms read and add to it; each thread has its own, and it
// means nothing between calls.
#pragma once

#include <cstdint>

extern thread_local int white_score, black_score;       // running totals, each from its own side's view
extern thread_local int white_mg, white_eg, black_mg, black_eg;   // the two totals of the transition phase
extern thread_local uint64_t piece_attacks[2];          // by colour: squares its knights, bishops, rooks and queens
                                                        // attack, added by each piece term after prepare_evaluation
extern thread_local int white_bishop_colour, black_bishop_colour;   // square_colour of the side's (last) bishop
extern const int square_colour[64];        // 0 on light squares (a8, h1), 1 on dark ones

// What the pawns alone decide, kept in the pawn table under their key
// (pawn_key) and reused for as long as the pawns stand still.
struct alignas(64) PawnEntry {
    uint64_t key;             // pawn_key of the pawns described; 0: empty
    uint64_t passed[2];       // by colour: the squares of its passed pawns
    int32_t mg[2], eg[2];     // by colour: its pawns' terms that depend on the pawns alone
    int8_t rear_row[2][10];   // by colour and file + 1: the rear pawn rows (rear_pawn_row)
    int8_t on_colour[2][2];   // by colour and square colour: its pawns there
};
static_assert(sizeof(PawnEntry) == 64, "a pawn table entry fills one cache line");

// The entry of the position's pawns, set by prepare_evaluation.
extern thread_local const PawnEntry *pawn_info;

// Of the position's pawns: the rear row of colour c's pawns on file f, the
// largest row of a white pawn (0 for none), the smallest of a black one (7
// for none), also for the files -1 and 8 beside the board, which have none;
// and colour c's pawns on squares of one colour (square_colour).
inline int rear_pawn_row(int c, int f) { return pawn_info->rear_row[c][f + 1]; }
inline int pawns_on_colour(int c, int shade) { return pawn_info->on_colour[c][shade]; }
