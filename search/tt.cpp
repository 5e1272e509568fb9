#include "search/tt.h"

HashEntry *hash_table;      // allocated at start-up, zeroed by every setup
uint32_t hash_entries;      // number of entries of hash_table
int null_depth;             // depth of the last null-move or verification search started

static HashEntry &entry_of_position() { return hash_table[hash_key % hash_entries]; }

void tt_store(int flag, int depth, int score, Move move) {
    HashEntry &e = entry_of_position();
    if (e.depth > depth) return;   // keep what was searched deeper, whatever position it is
    // A mate is stored as the distance from this node, so that it reads right
    // when the same position is met at another distance from the root.
    if (score >= MATE_BOUND)
        score += ply;
    else if (score <= -MATE_BOUND)
        score -= ply;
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
    if (s >= MATE_BOUND)
        s -= ply;
    else if (s <= -MATE_BOUND)
        s += ply;
    flag = e.flag;
    return s;
}
