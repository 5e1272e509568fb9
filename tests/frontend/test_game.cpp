// The answer both drivers give after a search: the search's move or the first
// legal one, and the reply the variation expects, each checked legal.
#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/movegen.h"
#include "board/position.h"
#include "frontend/game.h"
#include "search/ordering.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/position_state.h"

namespace {

std::string text_of(const Move &m) {
    if (is_no_move(m)) return "-";
    char s[8];
    move_to_text(m, s);
    return s;
}

TEST(EngineAnswer, TheSearchsMoveOrTheFirstLegalAndTheReplyItsVariationExpects) {
    const Move e2e4 = {E2, E4, MOVE_DOUBLE, 0}, e7e5 = {E7, E5, MOVE_DOUBLE, 0};
    const Move g1f3 = {G1, F3, MOVE_NORMAL, 0};
    struct Case {
        const char *what;
        const char *fen;
        Move best, pv0, pv1;
        const char *move, *reply;
        bool searched;
    } cases[] = {
        {"the variation's reply", START_POSITION, e2e4, e2e4, e7e5, "e2e4", "e7e5", true},
        {"a reply of the wrong side", START_POSITION, e2e4, e2e4, g1f3, "e2e4", "-", true},
        {"a variation of another move", START_POSITION, e2e4, g1f3, e7e5, "e2e4", "-", true},
        {"a variation of one move", START_POSITION, e2e4, e2e4, no_move, "e2e4", "-", true},
        // a search stopped before it found a move, or a move that is not one here
        {"no move found", START_POSITION, no_move, no_move, no_move, "a2a3", "-", false},
        {"an illegal move", START_POSITION, {E2, E5, MOVE_NORMAL, 0}, no_move, no_move, "a2a3", "-", false},
        {"the type counts", START_POSITION, {E2, E4, MOVE_NORMAL, 0}, no_move, no_move, "a2a3", "-", false},
        // the first legal move of a position in check is one that meets it (e1d1 does not)
        {"in check", "4k3/8/8/8/8/8/3q4/4K3w--", no_move, no_move, no_move, "e1f1", "-", false},
        {"mated", "4k3/8/8/8/8/8/3qq3/4K3w--", g1f3, no_move, no_move, "-", "-", false},
        // a promotion's type tells it from the other promotions
        {"a promotion", "8/1P6/8/8/8/8/k7/4K3w--", {B7, B8, MOVE_PROMO_N, 0}, {B7, B8, MOVE_PROMO_N, 0},
         {A2, A3, MOVE_NORMAL, 0}, "b7b8n", "a2a3", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setup_or_fail(c.fen);
        pv[0][0] = c.pv0;
        pv[0][1] = c.pv1;
        pv_length[0] = is_no_move(c.pv0) ? 0 : is_no_move(c.pv1) ? 1 : 2;
        SavedPosition before, after;
        capture_state(before);
        const EngineAnswer a = answer_to_search(c.best);
        capture_state(after);
        EXPECT_EQ(state_difference(before, after), "");
        EXPECT_EQ(text_of(a.move), c.move);
        EXPECT_EQ(text_of(a.reply), c.reply);
        EXPECT_EQ(a.searched, c.searched);
    }
}

}  // namespace
