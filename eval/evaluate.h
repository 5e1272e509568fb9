// Static evaluation (its cache is eval/cache.h).
#pragma once

#include <cstdint>

#include "eval/eval_info.h"

// Each search thread's own: total_material is set by every evaluation (and
// when the thread starts a search), the root's material when it starts a
// search, for the whole of it.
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


// The preparation every full evaluation starts with: the entry of the
// pawns (pawn_info) from the pawn table, and no piece attacks yet.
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
