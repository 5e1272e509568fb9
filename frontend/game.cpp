/*
 * Resets what a game leaves behind and answers legality questions about the position on the board.
 * Generated moves may leave the own king attacked, so a move counts as legal only once make_move
 * accepts it. Lists must come from generate_root_moves on the current position, because trials run
 * on the shared board.
 */
#include "frontend/game.h"

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/book.h"
#include "eval/cache.h"
#include "frontend/game_end.h"
#include "search/report.h"
#include "search/tt.h"

void clear_tables() {
    tt_clear();
    ecache_clear();
}

void new_game() {
    computer_side = EMPTY;
    new_book_game();
    game_over = 0;
    clear_tables();
}

int set_up_new_game(const char *text) {
    if (!setup_position(text)) return 0;
    new_game();
    return 1;
}

int generate_root_moves(Move *list) {
    ply = 0;
    return generate_moves(list);
}

bool try_move(const Move &m) {
    if (!make_move(m)) return false;
    unmake_move();
    return true;
}

int first_legal(Move *list, int count) {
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

int find_legal(Move *list, int count, const Move &m) {
    const int i = matching(list, count, m);
    // Testing i first keeps -1 from indexing the list, and only the matching move is ever tried.
    return i >= 0 && try_move(list[i]) ? i : -1;
}

int play_legal(Move *list, int count, const Move &m) {
    const int i = matching(list, count, m);
    // No unmake_move follows, so after success the list belongs to the position before the move.
    return i >= 0 && make_move(list[i]) ? i : -1;
}

bool has_legal_move() {
    Move list[MAX_MOVES];
    return first_legal(list, generate_root_moves(list)) >= 0;
}

bool is_legal_move(const Move &m) {
    Move list[MAX_MOVES];
    return find_legal(list, generate_root_moves(list), m) >= 0;
}

int trim_game_history() {
    const int dropped = trim_history();
    if (dropped > 0) tt_clear();
    return dropped;
}
