// The evaluation caches: per search thread a table of evaluations, all of
// one size, and a pawn table of fixed size, owned here from allocation to
// release.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/base/units.h"

struct EvalCacheEntry {
    uint64_t key;     // full hash_key of the position
    int32_t score;    // what evaluate returned, side-to-move relative, tempo included
};
static_assert(sizeof(EvalCacheEntry) == 16, "an evaluation cache entry is 16 bytes");

// key % divisor for any 64-bit key and a divisor from 1 to 2^32 - 1, by
// multiplications instead of a 64-bit division, which is slow and comes up
// at every node for each table probed (the method of Lemire, Kaser and Kurz,
// "Faster remainder by direct computation"). Exact: 128 bits of the inverse
// are more than the 64 + 32 bits it needs.
// A power of two, as the evaluation cache's entry counts of power-of-two
// sizes are, needs only the key's low bits.
struct TableModulo {
    __uint128_t inverse = 0;   // 2^128 / divisor rounded up, modulo 2^128
    uint64_t divisor = 1;
    uint64_t mask = 0;         // divisor - 1 for a power of two from 2 up, else 0
};

inline TableModulo table_modulo(uint32_t divisor) {
    TableModulo m;
    if (divisor == 0) return m;   // no table: every key at 0
    m.divisor = divisor;
    m.inverse = ~__uint128_t(0) / divisor + 1;
    if (divisor > 1 && (divisor & (divisor - 1)) == 0) m.mask = divisor - 1;
    return m;
}

inline uint64_t table_index(uint64_t key, const TableModulo &m) {
    if (m.mask) return key & m.mask;
    const __uint128_t fraction = m.inverse * key;   // the fractional part of key / divisor, in 128 bits
    const __uint128_t low = (fraction & ~uint64_t(0)) * m.divisor >> 64;
    return uint64_t((low + (fraction >> 64) * m.divisor) >> 64);
}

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

// Every table is made of whole large pages of this many megabytes, and so
// takes its size rounded up to them.
constexpr int LARGE_PAGE_MB = 2;
constexpr int PAWN_TABLE_MB = int((PAWN_TABLE_BYTES + (size_t(LARGE_PAGE_MB) << 20) - 1) / (size_t(LARGE_PAGE_MB) << 20)) * LARGE_PAGE_MB;

constexpr int MAX_TABLE_MB = 4095;     // entry counts are computed in 32 bits

// Entries of a table of that many megabytes (1 .. MAX_TABLE_MB).
inline uint32_t table_entries(int megabytes, size_t entry_size) {
    return uint32_t(megabytes) * uint32_t(BYTES_PER_MEGABYTE) / uint32_t(entry_size);
}

// A table of bytes bytes, all zero, for the tables probed at every node:
// aligned to and, where the system can, backed by large memory pages, so that
// the processor needs far fewer page lookups to reach its entries. Null when
// the memory cannot be had; given back with free_large_table.
void *new_large_table(size_t bytes);
void free_large_table(void *table);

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
