#include "eval/evaluate.h"

EvalCacheEntry *eval_cache;     // allocated at start-up, zeroed by every setup
uint32_t ecache_entries;        // number of entries of eval_cache

int total_material;             // both sides' piece and pawn material
int root_white_piece_material, root_black_piece_material;   // material at the root of the search
int root_white_pawn_material, root_black_pawn_material;
