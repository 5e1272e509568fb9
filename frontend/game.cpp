#include "frontend/game.h"

#include "board/fen.h"
#include "board/position.h"
#include "book/book.h"
#include "eval/cache.h"
#include "frontend/game_end.h"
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
