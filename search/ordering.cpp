#include "search/ordering.h"

#include <cstring>

#include "board/moves.h"

thread_local Move pv[MAX_PLY][MAX_PLY];
thread_local int pv_length[MAX_PLY];
thread_local int follow_pv;
thread_local int max_history;

void reset_ordering_tables() {
    memset(pv, 0, sizeof pv);
    memset(history, 0, sizeof history);
    memset(mate_killer, 0, sizeof mate_killer);
    memset(killer1, 0, sizeof killer1);
    memset(killer2, 0, sizeof killer2);
    max_history = 0;
}

static void boost_first(int count, Move *list, const Move &target, int bonus, bool *found) {
    for (int i = 0; i < count; i++) {
        if (same_squares(list[i], target)) {
            list[i].score += bonus;
            if (found) *found = true;
            return;
        }
    }
}

void boost_moves(int count, Move *list, Move hash_move) {
    if (!follow_pv) {
        boost_first(count, list, hash_move, HASH_MOVE_BONUS, nullptr);
        return;
    }
    if (count <= 0) {
        follow_pv = 0;
        return;
    }
    boost_first(count, list, hash_move, HASH_MOVE_BONUS, nullptr);
    // Still on the previous pass's variation only if its move at this ply is here.
    follow_pv = 0;
    bool found = false;
    boost_first(count, list, pv[0][ply], PV_MOVE_BONUS, &found);
    if (found) follow_pv = 1;
}

void pick_move(int i, int count, Move *list) {
    if (i + 1 >= count) return;
    // One pass with no branch on the scores for the processor to guess: the
    // earliest move with the highest score (list[i] itself on a tie).
    int best_score = list[i].score, best = i;
    for (int j = i + 1; j < count; j++) {
        const int score = list[j].score;
        const bool higher = score > best_score;
        best = higher ? j : best;
        best_score = higher ? score : best_score;
    }
    if (best == i) return;
    const Move t = list[i];
    list[i] = list[best];
    list[best] = t;
}

void update_pv(Move move) {
    const int p = ply;
    pv[p][p] = move;
    // The child row is copied as it stands: the child reset only its own length.
    for (int j = p + 1; j < pv_length[p + 1]; j++) pv[p][j] = pv[p + 1][j];
    pv_length[p] = pv_length[p + 1];
}
