/*
 * Runs the engine inside the test process. engine_init does its work once behind a static flag,
 * setup_or_fail goes through it before starting a game, and the move helpers then act on the
 * engine's current position by generating its moves afresh. The poison and zero checks work on the
 * raw bytes of the shared hash, evaluation and pawn tables, so a test can dirty them, run
 * something, and see whether all of it was cleared.
 */
#include "tests/helpers/engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "eval/cache.h"
#include "frontend/game.h"
#include "frontend/xboard_report.h"
#include "search/tt.h"

void engine_init() {
    static bool done = false;
    if (done) return;
    done = true;
    fill_key_tables();
    // A failed allocation ends the process, since the flag is already set and a later call would
    // return early without tables.
    if (!tt_resize(1) || !ecache_resize(1)) abort();
    search_report = &XBOARD_REPORT;
}

void setup_or_fail(const char *fen) {
    engine_init();
    // A failed ASSERT returns from this function alone, so the calling test runs on unless it
    // checks for a fatal failure itself.
    ASSERT_EQ(set_up_new_game(fen), 1) << fen;
}

bool is_legal_now(const Move &m) {
    Move list[MAX_MOVES];
    return find_legal(list, generate_moves(list), m) >= 0;
}

bool play_coordinates(const char *text) {
    if (strlen(text) < 4) return false;
    int from = square_from_text(text), to = square_from_text(text + 2);
    Move list[MAX_MOVES];
    int count = generate_moves(list);
    // Four characters can't tell promotions apart: for e7e8 several moves share both squares, and
    // the bound on type passes over those numbered above MOVE_PROMO_Q.
    for (int i = 0; i < count; i++)
        if (list[i].from == from && list[i].to == to && list[i].type <= MOVE_PROMO_Q) return play_game_move(list[i]) == 1;
    return false;
}

static bool all_zero(const void *table, size_t bytes) {
    const unsigned char *b = static_cast<const unsigned char *>(table);
    for (size_t i = 0; i < bytes; i++)
        if (b[i]) return false;
    return true;
}

void poison_tables_for_test() {
    // a store first, as a search makes, so that the table knows it was written
    tt_store(HASH_EXACT, 1, 0, no_move);
    memset(hash_table, 0xAB, size_t(hash_entries) * sizeof(HashEntry));
    // Tables are asked for by rising index until a null pointer ends the loop.
    for (int i = 0; EvalCacheEntry *t = ecache_table(i); i++) memset(t, 0xCD, size_t(ecache_entries) * sizeof(EvalCacheEntry));
    for (int i = 0; PawnEntry *t = ecache_pawn_table(i); i++) memset(static_cast<void *>(t), 0xEF, PAWN_TABLE_BYTES);
}

bool tables_are_zero_for_test() {
    if (!all_zero(hash_table, size_t(hash_entries) * sizeof(HashEntry))) return false;
    for (int i = 0; const EvalCacheEntry *t = ecache_table(i); i++)
        if (!all_zero(t, size_t(ecache_entries) * sizeof(EvalCacheEntry))) return false;
    for (int i = 0; const PawnEntry *t = ecache_pawn_table(i); i++)
        if (!all_zero(t, PAWN_TABLE_BYTES)) return false;
    return true;
}
