#include "eval/cache.h"

#include "eval/eval_info.h"

#include <cstring>
#include <vector>

#include "board/base/large_table.h"

thread_local EvalCacheEntry *eval_cache;   // the calling thread's table
uint32_t ecache_entries;                   // entries of each table
TableModulo ecache_modulo;                 // with ecache_entries as divisor
thread_local PawnEntry *pawn_table;        // the calling thread's pawn table
static_assert(PAWN_TABLE_BYTES == size_t(PAWN_TABLE_ENTRIES) * sizeof(PawnEntry), "pawn entries fill a cache line");

// Never destroyed, like the thread pool that uses it: the tables are given
// back by ecache_free, not at exit.
static std::vector<EvalCacheEntry *> &tables = *new std::vector<EvalCacheEntry *>;
// by thread number too; never resized but made and freed with the evaluation tables
static std::vector<PawnEntry *> &pawn_tables = *new std::vector<PawnEntry *>;

static PawnEntry *new_pawn_table() { return static_cast<PawnEntry *>(new_large_table(PAWN_TABLE_BYTES)); }

static void free_pawn_tables_from(size_t first) {
    for (size_t i = first; i < pawn_tables.size(); i++) free_large_table(pawn_tables[i], PAWN_TABLE_BYTES);
    pawn_tables.resize(first);
}

// Pawn tables for threads 0 .. n - 1; false when one could not be had, and
// then those that were added are given back.
static bool pawn_tables_for(size_t n) {
    const size_t had = pawn_tables.size();
    if (n <= had) {
        free_pawn_tables_from(n);
        return true;
    }
    for (size_t i = had; i < n; i++) {
        PawnEntry *t = new_pawn_table();
        if (!t) {
            free_pawn_tables_from(had);
            return false;
        }
        pawn_tables.push_back(t);
    }
    return true;
}

static EvalCacheEntry *new_table(uint32_t entries) {
    return static_cast<EvalCacheEntry *>(new_large_table(size_t(entries) * sizeof(EvalCacheEntry)));
}

// Gives back the tables of list from first on, each of that many entries.
static void free_from(size_t first, std::vector<EvalCacheEntry *> &list, uint32_t entries) {
    for (size_t i = first; i < list.size(); i++) free_large_table(list[i], size_t(entries) * sizeof(EvalCacheEntry));
    list.resize(first);
}

int ecache_resize(int megabytes) {
    if (megabytes < 1 || megabytes > MAX_TABLE_MB) return 0;
    const uint32_t entries = table_entries(megabytes, sizeof(EvalCacheEntry));
    // every new table first: when one cannot be had the old ones stay in use
    std::vector<EvalCacheEntry *> fresh;
    const size_t count = tables.empty() ? 1 : tables.size();
    for (size_t i = 0; i < count; i++) {
        EvalCacheEntry *t = new_table(entries);
        if (!t) {
            free_from(0, fresh, entries);
            return 0;
        }
        fresh.push_back(t);
    }
    if (pawn_tables.size() < count && !pawn_tables_for(count)) {
        free_from(0, fresh, entries);
        return 0;
    }
    free_from(0, tables, ecache_entries);
    tables.swap(fresh);
    ecache_entries = entries;
    ecache_modulo = table_modulo(entries);
    eval_cache = tables[0];
    pawn_table = pawn_tables[0];
    return 1;
}

int ecache_set_threads(int n) {
    if (tables.empty() || n < 1) return 0;
    const size_t wanted = size_t(n), had = tables.size();
    if (wanted <= had) {
        free_from(wanted, tables, ecache_entries);
        pawn_tables_for(wanted);
        return 1;
    }
    if (!pawn_tables_for(wanted)) return 0;
    for (size_t i = had; i < wanted; i++) {
        EvalCacheEntry *t = new_table(ecache_entries);
        if (!t) {
            free_from(had, tables, ecache_entries);
            pawn_tables_for(had);
            return 0;
        }
        tables.push_back(t);
    }
    return 1;
}

void ecache_clear() {
    for (EvalCacheEntry *t : tables) memset(t, 0, size_t(ecache_entries) * sizeof(EvalCacheEntry));
    for (PawnEntry *t : pawn_tables) memset(static_cast<void *>(t), 0, PAWN_TABLE_BYTES);
}

void ecache_free() {
    free_from(0, tables, ecache_entries);
    free_pawn_tables_from(0);
    ecache_entries = 0;
    ecache_modulo = table_modulo(0);
    eval_cache = nullptr;
    pawn_table = nullptr;
}

void ecache_use(int index) {
    eval_cache = ecache_table(index);
    pawn_table = ecache_pawn_table(index);
}

PawnEntry *ecache_pawn_table(int index) {
    return index >= 0 && size_t(index) < pawn_tables.size() ? pawn_tables[size_t(index)] : nullptr;
}

EvalCacheEntry *ecache_table(int index) {
    return index >= 0 && size_t(index) < tables.size() ? tables[size_t(index)] : nullptr;
}
