/*
 * Tests pseudo-legal moves by making them with make_move, and changes the game position between
 * searches. try_move takes an accepted move back at once, while play_legal leaves it made.
 */
#include "board/moves.h"

#include "board/attack.h"
#include "board/makemove.h"

bool try_move(const Move &m) {
    if (!make_move(m)) return false;
    unmake_move();
    return true;
}

int first_legal(const Move *list, int count) {
    for (int i = 0; i < count; i++)
        if (try_move(list[i])) return i;
    return -1;
}

// The generated list holds each move once: the first with the squares and
// type is the only one.
static int matching(const Move *list, int count, const Move &m) {
    for (int i = 0; i < count; i++)
        if (same_move(list[i], m)) return i;
    return -1;
}

int find_legal(const Move *list, int count, const Move &m) {
    const int i = matching(list, count, m);
    // Only the matched move is tried, so an absent move and a refused one both give -1.
    return i >= 0 && try_move(list[i]) ? i : -1;
}

int play_legal(const Move *list, int count, const Move &m) {
    const int i = matching(list, count, m);
    return i >= 0 && play_game_move(list[i]) ? i : -1;
}

int play_game_move(const Move &m) {
    const int made = make_move(m);
    ply = 0;
    return made;
}

void take_back_game_move() {
    unmake_move();
    ply = 0;
}

void forget_game_history() { history_count = 0; }

bool give_move_to(int s) {
    if (side == s) return true;
    const int other_king = s == WHITE ? black_king_sq : white_king_sq;
    if (is_attacked(other_king, 1 - s)) return false;
    // The old key goes out while ep_square still holds its index; hash_key would otherwise stop
    // matching compute_hash_key.
    if (ep_square != -1) hash_key ^= zobrist_ep[ep_square];
    ep_square = -1;
    // Swaps the two side keys, so side must still hold the old value here.
    hash_key ^= zobrist_side[side] ^ zobrist_side[s];
    side = s;
    forget_game_history();
    return true;
}
