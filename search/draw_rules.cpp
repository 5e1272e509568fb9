#include "search/draw_rules.h"

constexpr int PASSED_SQUARE_TO_PAWN[2] = {8, -8};   // by the colour that made the double step: BLACK, WHITE

// The key of a recorded position as the rules compare positions. The engine
// keys the en-passant square after every double step; the rules count it
// only when a pawn stands ready to take there. Between a record of the
// window and now no pawn has moved or been taken, so the pawns on the board
// are the record's.
static uint64_t key_by_the_rules(const HistoryRecord &r) {
    if (r.ep_square < 0) return r.hash_key;
    const int mover = row_of(r.ep_square) == row_of(A3) ? WHITE : BLACK;
    const int pawn = r.ep_square + PASSED_SQUARE_TO_PAWN[mover];
    for (int step = -1; step <= 1; step += 2) {
        const int beside = pawn + step;
        if (row_of(beside) != row_of(pawn)) continue;   // off the board's edge
        if (piece[beside] == PAWN && colour[beside] != mover) return r.hash_key;
    }
    return r.hash_key ^ zobrist_ep[r.ep_square];
}

int earlier_occurrences() {
    int first = history_count - fifty_count;
    if (first < 0) first = 0;
    int seen = 0;
    for (int i = first; i < history_count; i++)
        if (key_by_the_rules(game_history[i]) == hash_key) seen++;
    return seen;
}

bool drawn_by_rule() {
    return fifty_count >= FIFTY_MOVE_PLIES || (fifty_count > 0 && earlier_occurrences() >= REPETITIONS_BEFORE_THIRD);
}
