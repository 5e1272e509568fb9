// Static evaluation and its cache.
#pragma once

#include <cstdint>

struct EvalCacheEntry {
    uint64_t key;     // full hash_key of the position
    int32_t score;    // what evaluate returned, side-to-move relative, tempo included
};
static_assert(sizeof(EvalCacheEntry) == 16, "an evaluation cache entry is 16 bytes");

extern EvalCacheEntry *eval_cache;
extern uint32_t ecache_entries;

extern int total_material;
extern int root_white_piece_material, root_black_piece_material;
extern int root_white_pawn_material, root_black_pawn_material;

int evaluate(int alpha, int beta);
