// The questions about generated moves that the book readers, the drivers and
// the search share: is a move legal, which entry of the list a move names.
#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "board/position.h"
#include "tests/helpers/position_state.h"
#include "tests/helpers/engine.h"

namespace {

struct NamedMove {
    const char *what;
    const char *fen;
    Move move;
    bool legal;   // generated with these squares and type, and make_move accepts it
};

const NamedMove NAMED_MOVES[] = {
    {"a double step", START_POSITION, mv("e2", "e4", MOVE_DOUBLE), true},
    {"a double step named as a single one", START_POSITION, mv("e2", "e4"), false},
    {"a knight pinned to its king", "4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", mv("e2", "c3"), false},
    {"the king stepping off the pinning line", "4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", mv("e1", "d1"), true},
    {"en passant that bares the king along the rank", "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", mv("e5", "d6", MOVE_EP),
     false},
    {"castling over an attacked square", "4k3/8/8/8/8/8/5r2/4K2R w K - 0 1", mv("e1", "g1", MOVE_CASTLE), false},
    {"castling with the path free", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", mv("e1", "g1", MOVE_CASTLE), true},
    {"an under-promotion", "8/P6k/8/8/8/8/8/K7 w - - 0 1", mv("a7", "a8", MOVE_PROMO_N), true},
    {"a promotion without its piece", "8/P6k/8/8/8/8/8/K7 w - - 0 1", mv("a7", "a8"), false},
};

TEST(Moves, FindAndPlayTheNamedMoveOnlyWhenLegal) {
    for (const NamedMove &c : NAMED_MOVES) {
        SCOPED_TRACE(c.what);
        setup_or_fail(c.fen);
        Move list[MAX_MOVES];
        const int count = generate_moves(list);
        SavedPosition before, after;
        capture_state(before);
        const int found = find_legal(list, count, c.move);
        capture_state(after);
        EXPECT_EQ(state_difference(before, after), "");
        ASSERT_EQ(found >= 0, c.legal);
        if (found >= 0) {
            EXPECT_TRUE(same_move(list[found], c.move));
            EXPECT_TRUE(try_move(list[found]));
        }
        const int played = play_legal(list, count, c.move);
        EXPECT_EQ(played, found);
        if (played < 0) {
            capture_state(after);
            EXPECT_EQ(state_difference(before, after), "");
            continue;
        }
        EXPECT_EQ(history_count, before.history_count + 1);
        EXPECT_EQ(side, 1 - before.side);
        unmake_move();
        capture_state(after);
        EXPECT_EQ(state_difference(before, after), "");
    }
}

// The first legal move is the first entry make_move accepts, and none at all
// in mate or stalemate; asking leaves the position as it was.
TEST(Moves, FirstLegalSkipsRefusedEntries) {
    const struct {
        const char *fen;
        bool has_move;
    } cases[] = {
        {"4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", true},   // the pinned knight's moves come first and are refused
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", false},      // mate
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false},      // stalemate
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fen);
        setup_or_fail(c.fen);
        Move list[MAX_MOVES];
        const int count = generate_moves(list);
        SavedPosition before, after;
        capture_state(before);
        const int first = first_legal(list, count);
        capture_state(after);
        EXPECT_EQ(state_difference(before, after), "");
        ASSERT_EQ(first >= 0, c.has_move);
        for (int i = 0; i < (first >= 0 ? first : count); i++) EXPECT_FALSE(try_move(list[i])) << i;
        if (first >= 0) {
            EXPECT_TRUE(try_move(list[first]));
        }
    }
}

}  // namespace
