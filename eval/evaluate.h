// Static evaluation (its cache is eval/cache.h).
#pragma once

#include <cstdint>

extern thread_local int total_material;
extern thread_local int root_white_piece_material, root_black_piece_material;
extern thread_local int root_white_pawn_material, root_black_pawn_material;

// Material phases, chosen by total_material.
constexpr int OPENING_PHASE = 0;
constexpr int TRANSITION_PHASE = 1;
constexpr int ENDGAME_PHASE = 2;
constexpr int OPENING_MATERIAL_FLOOR = 4020;    // above this: opening phase
constexpr int ENDGAME_MATERIAL_CEILING = 3034;  // this or less: endgame phase
constexpr int TEMPO = 10;                       // for the side to move, in every full evaluation

// Score of the position for the side to move, in centipawns. alpha and beta are
// the caller's window: far outside it a material count answers on its own.
int evaluate(int alpha, int beta);

// State of one full evaluation, rebuilt by every call (meaningless between calls).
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

// The board pass every full evaluation starts with: the occupied list, the
// rear-pawn rows and the pawn counts by square colour.
void prepare_evaluation();

// Which material phase total material T falls in.
inline int material_phase(int t) {
    return t > OPENING_MATERIAL_FLOOR ? OPENING_PHASE : t > ENDGAME_MATERIAL_CEILING ? TRANSITION_PHASE : ENDGAME_PHASE;
}

// Forgets the cached score of the current position, so that the next call
// evaluates it in full (used by tests and the speed measurement).
void ecache_forget_position();

// Diagnostic trace: when eval_trace points somewhere, evaluate records each
// side's totals after every group of terms and how it ended. The search never
// sets it; when it is null the evaluation only pays a test per group.
constexpr int EVAL_TRACE_ROWS = 32;

struct EvalTraceRow {
    const char *name;
    int split;             // 1: four totals (middlegame and endgame per side), 0: two
    int white, black;      // the totals, or the middlegame totals when split
    int white_eg, black_eg;
};

struct EvalTrace {
    int phase;
    int total_material;
    const char *exit;      // why the evaluation stopped early, or nullptr after the full pass
    int row_count;
    EvalTraceRow rows[EVAL_TRACE_ROWS];
};

extern EvalTrace *eval_trace;
