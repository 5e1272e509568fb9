// Transposition table: one entry per index, depth-preferred replacement.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/base/large_table.h"

constexpr int HASH_EXACT = 0;
constexpr int HASH_UPPER = 1;   // the true score is at most the stored one
constexpr int HASH_LOWER = 2;   // the true score is at least the stored one
constexpr int HASH_NONE = 3;    // probe result: no usable score

constexpr int MATE_SCORE = 32767;
constexpr int MATE_BOUND = 32512;

// All search threads share the table and write it without locks, so a reader
// can meet an entry half overwritten by another thread. Every field is read
// and written as one atomic word, and check, a checksum of all the others,
// tells a whole entry from a mix of two: a probe takes an entry whose check
// does not match for an empty one. An all-zero entry is whole.
struct HashEntry {
    uint64_t key;
    int32_t flag;
    int32_t depth;   // depth in eighths of a ply plus history_count at the time of the store
    int32_t score;   // mate scores relative to the node
    Move move;
    uint32_t check;
};
static_assert(sizeof(HashEntry) == 40, "a hash entry is 40 bytes");

extern HashEntry *hash_table;
extern uint32_t hash_entries;
extern TableModulo hash_modulo;   // with hash_entries as divisor
extern thread_local int null_depth;   // each thread's own, within one search

// The checksum an entry with these fields carries; 0 for all fields 0.
uint32_t hash_entry_check(uint64_t key, int flag, int depth, int score, const Move &move);

// Asks the processor to fetch the entry of the position with that key now,
// so that a probe soon after finds it in the cache.
inline void tt_prefetch(uint64_t key) {
    // an entry may straddle two cache lines: ask for both
    const char *entry = reinterpret_cast<const char *>(&hash_table[table_index(key, hash_modulo)]);
    __builtin_prefetch(entry);
    __builtin_prefetch(entry + sizeof(HashEntry) - 1);
}

void tt_store(int flag, int depth, int score, Move move);

// The table's life, between searches: an empty table of that many megabytes
// (1 .. MAX_TABLE_MB) in place of the old one, 0 when the memory cannot be
// had and then the old table stays as it was; every entry empty; given back.
int tt_resize(int megabytes);
void tt_clear();
void tt_free();
int tt_probe(int depth, int beta, int &flag, Move &move, int &null_ok);
// How full the table is, per mille: the share of used entries among its first thousand.
int tt_hashfull();
