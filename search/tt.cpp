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

HashEntry *hash_table;      // allocated at start-up, zeroed by every new game
uint32_t hash_entries;      // number of entries of hash_table
int null_depth;             // depth of the last null-move or verification search started

static HashEntry &entry_of_position() { return hash_table[hash_key % hash_entries]; }

void tt_clear() {
    if (hash_table) memset(hash_table, 0, size_t(hash_entries) * sizeof(HashEntry));
}

void tt_store(int flag, int depth, int score, Move move) {
    HashEntry &e = entry_of_position();
    if (e.depth > depth) return;   // keep what was searched deeper, whatever position it is
    if (counts_plies(score)) score += score > 0 ? ply : -ply;
    e.key = hash_key;
    e.flag = flag;
    e.depth = depth;
    e.score = score;
    e.move = move;
}

int tt_probe(int depth, int beta, int &flag, Move &move, int &null_ok) {
    const HashEntry &e = entry_of_position();
    flag = HASH_NONE;
    move = no_move;
    null_ok = 1;
    if (e.key != hash_key) return MATE_SCORE;
    move = e.move;
    // An upper bound below beta from a search at least as deep as a null-move
    // search here would be says that passing cannot reach beta either.
    if (e.score < beta && e.depth >= null_depth && e.flag == HASH_UPPER) null_ok = 0;
    if (e.depth < depth) return MATE_SCORE;
    int s = e.score;
    if (counts_plies(s)) s -= s > 0 ? ply : -ply;
    flag = e.flag;
    return s;
}
