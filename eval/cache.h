// The evaluation caches: per search thread a table of evaluations, all of
// one size, and a pawn table of fixed size, owned here from allocation to
// release.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/base/large_table.h"
#include "board/base/units.h"

struct EvalCacheEntry {
    uint64_t key;     // full hash_key of the position
    int32_t score;    // what evaluate returned, side-to-move relative, tempo included
};
static_assert(sizeof(EvalCacheEntry) == 16, "an evaluation cache entry is 16 bytes");

// The table the calling thread evaluates with, the entries of each table and
// the index of a key in them. The main thread's table is set by every
// ecache_resize; a helper takes its own at the start of every search
// (ecache_use), since the tables may have been replaced in between.
extern thread_local EvalCacheEntry *eval_cache;
extern uint32_t ecache_entries;
extern TableModulo ecache_modulo;
inline EvalCacheEntry &ecache_slot(uint64_t key) { return eval_cache[table_index(key, ecache_modulo)]; }

// Asks the processor to fetch the key's entry now, so that an evaluation soon
// after finds it in the cache.
inline void ecache_prefetch(uint64_t key) { __builtin_prefetch(&ecache_slot(key)); }

// The pawn table the calling thread evaluates with (eval/pawns.cpp reads and
// fills it); null in a thread without one, which works its pawns out each time.
struct PawnEntry;
extern thread_local PawnEntry *pawn_table;
constexpr int PAWN_TABLE_ENTRIES = 1 << 15;
constexpr size_t PAWN_TABLE_BYTES = size_t(PAWN_TABLE_ENTRIES) * 64;   // per thread, beside its evaluation cache

// The pawn table's share of the memory, in whole large pages.
constexpr int PAWN_TABLE_MB =
    int((PAWN_TABLE_BYTES + size_t(LARGE_PAGE_MB) * BYTES_PER_MEGABYTE - 1) / (size_t(LARGE_PAGE_MB) * BYTES_PER_MEGABYTE)) *
    LARGE_PAGE_MB;

// These run on the main thread between searches. The main thread's table is
// number 0 and a helper's is its thread index.

// Gives every thread's table the new size, all of them empty; 0 when the
// memory cannot be had, and then the old tables stay as they were. The
// first call makes the main thread's tables (its pawn table too).
int ecache_resize(int megabytes);

// Keeps tables for threads 0 .. n - 1, each new one empty and as large as
// the main thread's, each with its pawn table; 0 when the memory cannot be
// had (nothing changes then).
int ecache_set_threads(int n);

// Empties every thread's tables, the pawn tables too.
void ecache_clear();

// Releases every table.
void ecache_free();

// The calling thread evaluates with table number index and its pawn table
// from now on (a helper calls it at the start of each search: the tables may
// have been replaced).
void ecache_use(int index);

// Table number index, null when there is none (for the tests).
EvalCacheEntry *ecache_table(int index);
PawnEntry *ecache_pawn_table(int index);
