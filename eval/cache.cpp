#include "eval/cache.h"

#include <cstdlib>
#include <cstring>
#include <vector>

thread_local EvalCacheEntry *eval_cache;   // the calling thread's table
uint32_t ecache_entries;                   // entries of each table

// Never destroyed, like the thread pool that uses it: the tables are given
// back by ecache_free, not at exit.
static std::vector<EvalCacheEntry *> &tables = *new std::vector<EvalCacheEntry *>;

static EvalCacheEntry *new_table(uint32_t entries) {
    return static_cast<EvalCacheEntry *>(calloc(entries, sizeof(EvalCacheEntry)));
}

static void free_from(size_t first, std::vector<EvalCacheEntry *> &list) {
    for (size_t i = first; i < list.size(); i++) free(list[i]);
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
            free_from(0, fresh);
            return 0;
        }
        fresh.push_back(t);
    }
    free_from(0, tables);
    tables.swap(fresh);
    ecache_entries = entries;
    eval_cache = tables[0];
    return 1;
}

int ecache_set_threads(int n) {
    if (tables.empty() || n < 1) return 0;
    const size_t wanted = size_t(n), had = tables.size();
    if (wanted <= had) {
        free_from(wanted, tables);
        return 1;
    }
    for (size_t i = had; i < wanted; i++) {
        EvalCacheEntry *t = new_table(ecache_entries);
        if (!t) {
            free_from(had, tables);
            return 0;
        }
        tables.push_back(t);
    }
    return 1;
}

void ecache_clear() {
    for (EvalCacheEntry *t : tables) memset(t, 0, size_t(ecache_entries) * sizeof(EvalCacheEntry));
}

void ecache_free() {
    free_from(0, tables);
    ecache_entries = 0;
    eval_cache = nullptr;
}

void ecache_use(int index) { eval_cache = ecache_table(index); }

EvalCacheEntry *ecache_table(int index) {
    return index >= 0 && size_t(index) < tables.size() ? tables[size_t(index)] : nullptr;
}
