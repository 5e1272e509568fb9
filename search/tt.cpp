#include "search/tt.h"

#include <cstring>

#include "bitbases/scores.h"

// A mate the search found and a win the bitbases know both count plies from
// the root, and the table keeps both as the distance from the node, so that
// they read right when the same position is met at another distance from the
// root or in a later search. The two ranges meet: a table win shifted by the
// ply can never be taken for anything else when it is read back.
static_assert(BITBASE_WIN_SCORE < MATE_BOUND, "table wins lie below the mate scores");
static bool counts_plies(int score) { return score >= BITBASE_WIN_BOUND || score <= -BITBASE_WIN_BOUND; }

HashEntry *hash_table;      // shared by all search threads
// Nothing stored since the table was made or emptied: it is all zero and
// needs no clearing (a new game right after the table was made, say).
static bool table_untouched;
uint32_t hash_entries;      // number of entries of hash_table
TableModulo hash_modulo;
thread_local int null_depth;   // depth of the last null-move or verification search started

// Odd constants that spread each pair of fields over all 64 bits.
constexpr uint64_t CHECK_MIX[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                                   0xD6E8FEB86659FD93ull};

static inline uint64_t pair(int32_t high, int32_t low) { return uint64_t(uint32_t(high)) << 32 | uint32_t(low); }

uint32_t hash_entry_check(uint64_t key, int flag, int depth, int score, const Move &move) {
    uint64_t h = key;
    h ^= pair(flag, depth) * CHECK_MIX[0];
    h ^= pair(score, move.from) * CHECK_MIX[1];
    h ^= pair(move.to, move.type) * CHECK_MIX[2];
    h ^= uint64_t(uint32_t(move.score)) * CHECK_MIX[3];
    return uint32_t(h ^ (h >> 32));
}

// Relaxed atomic words: other threads may write the same entry at any moment,
// and the checksum, not the memory order, decides whether what was read is whole.
template <class T> static inline T load(const T &field) { return __atomic_load_n(&field, __ATOMIC_RELAXED); }
template <class T> static inline void put(T &field, T value) { __atomic_store_n(&field, value, __ATOMIC_RELAXED); }

static HashEntry &entry_of_position() { return hash_table[table_index(hash_key, hash_modulo)]; }

int tt_resize(int megabytes) {
    if (megabytes < 1 || megabytes > MAX_TABLE_MB) return 0;
    const uint32_t count = table_entries(megabytes, sizeof(HashEntry));
    // the new table first: when it cannot be had the old one stays in use
    HashEntry *table = static_cast<HashEntry *>(new_large_table(size_t(count) * sizeof(HashEntry)));
    if (!table) return 0;
    free_large_table(hash_table, size_t(hash_entries) * sizeof(HashEntry));
    hash_table = table;
    hash_entries = count;
    hash_modulo = table_modulo(count);
    put(table_untouched, true);
    return 1;
}

void tt_clear() {
    if (!hash_table || load(table_untouched)) return;
    memset(hash_table, 0, size_t(hash_entries) * sizeof(HashEntry));
    put(table_untouched, true);
}

void tt_free() {
    free_large_table(hash_table, size_t(hash_entries) * sizeof(HashEntry));
    hash_table = nullptr;
    hash_entries = 0;
    hash_modulo = table_modulo(0);
}

void tt_store(int flag, int depth, int score, Move move) {
    HashEntry &e = entry_of_position();
    if (load(e.depth) > depth) return;   // keep what was searched deeper, whatever position it is
    if (counts_plies(score)) score += score > 0 ? ply : -ply;
    if (load(table_untouched)) put(table_untouched, false);
    put(e.key, hash_key);
    put(e.flag, int32_t(flag));
    put(e.depth, int32_t(depth));
    put(e.score, int32_t(score));
    put(e.move.from, move.from);
    put(e.move.to, move.to);
    put(e.move.type, move.type);
    put(e.move.score, move.score);
    put(e.check, hash_entry_check(hash_key, flag, depth, score, move));
}

int tt_probe(int depth, int beta, int &flag, Move &move, int &null_ok) {
    const HashEntry &e = entry_of_position();
    flag = HASH_NONE;
    move = no_move;
    null_ok = 1;
    if (load(e.key) != hash_key) return MATE_SCORE;
    const int stored_flag = load(e.flag), stored_depth = load(e.depth), stored_score = load(e.score);
    const Move stored_move = {load(e.move.from), load(e.move.to), load(e.move.type), load(e.move.score)};
    // another thread's store under way: as good as no entry
    if (load(e.check) != hash_entry_check(hash_key, stored_flag, stored_depth, stored_score, stored_move))
        return MATE_SCORE;
    move = stored_move;
    // An upper bound below beta from a search at least as deep as a null-move
    // search here would be says that passing cannot reach beta either.
    if (stored_score < beta && stored_depth >= null_depth && stored_flag == HASH_UPPER) null_ok = 0;
    if (stored_depth < depth) return MATE_SCORE;
    int s = stored_score;
    if (counts_plies(s)) s -= s > 0 ? ply : -ply;
    flag = stored_flag;
    return s;
}

constexpr uint32_t HASHFULL_SAMPLE = 1000;   // entries looked at
constexpr uint32_t PER_MILLE = 1000;

int tt_hashfull() {
    const uint32_t sample = hash_entries < HASHFULL_SAMPLE ? hash_entries : HASHFULL_SAMPLE;
    if (!hash_table || sample == 0) return 0;
    uint32_t used = 0;
    for (uint32_t i = 0; i < sample; i++)
        if (load(hash_table[i].key) != 0 || load(hash_table[i].check) != 0) used++;
    return int(used * PER_MILLE / sample);
}
