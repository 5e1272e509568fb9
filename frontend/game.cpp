/*
 * Gives the protocol drivers a fresh game, legality tests and the move to answer with after a
 * search. The legality tests and answer_to_search generate the moves of the current global
 * position and look for a legal one in that list. Row 0 of pv must still hold the finished
 * search's line when the answer is built.
 */
#include "frontend/game.h"

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "board/position.h"
#include "book/book.h"
#include "eval/cache.h"
#include "frontend/game_end.h"
#include "search/ordering.h"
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

bool has_legal_move() {
    Move list[MAX_MOVES];
    return first_legal(list, generate_moves(list)) >= 0;
}

bool is_legal_move(const Move &m) {
    Move list[MAX_MOVES];
    return find_legal(list, generate_moves(list), m) >= 0;
}

int trim_game_history() {
    const int dropped = trim_history();
    if (dropped > 0) tt_clear();
    return dropped;
}

EngineAnswer answer_to_search(const Move &best) {
    EngineAnswer answer = {no_move, no_move, false};
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    int found = find_legal(list, count, best);
    answer.searched = found >= 0;
    if (found < 0) found = first_legal(list, count);
    if (found < 0) return answer;
    answer.move = list[found];
    // row 0 of the variation is the search's line; the move played must begin it
    if (!same_squares(pv[0][0], answer.move) || is_no_move(pv[0][1])) return answer;
    // The reply can only be checked in the position after the move, so the move is played here and
    // taken back below; both earlier returns leave before it is played.
    play_game_move(answer.move);
    Move replies[MAX_MOVES];
    const int reply = find_legal(replies, generate_moves(replies), pv[0][1]);
    if (reply >= 0) answer.reply = replies[reply];
    take_back_game_move();
    return answer;
}
