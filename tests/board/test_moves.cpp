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

SavedPosition position_now() {
    SavedPosition now;
    capture_state(now);
    return now;
}

// Every variable of the position is as `before` captured it.
void expect_position_is(const SavedPosition &before) { EXPECT_EQ(state_difference(before, position_now()), ""); }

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
        const SavedPosition before = position_now();
        const int found = find_legal(list, count, c.move);
        expect_position_is(before);
        ASSERT_EQ(found >= 0, c.legal);
        if (found >= 0) {
            EXPECT_TRUE(same_move(list[found], c.move));
            EXPECT_TRUE(try_move(list[found]));
        }
        const int played = play_legal(list, count, c.move);
        EXPECT_EQ(played, found);
        if (played < 0) {
            expect_position_is(before);
            continue;
        }
        EXPECT_EQ(history_count, before.history_count + 1);
        EXPECT_EQ(side, 1 - before.side);
        EXPECT_EQ(ply, 0);   // a move of the game: the next search's root
        take_back_game_move();
        expect_position_is(before);
    }
}

// The moves of a game keep ply at 0 both ways, and the position they lead to
// is the one a setup of its FEN gives.
TEST(Moves, GameMovesKeepTheRootAtPlyZero) {
    setup_or_fail(START_POSITION);
    const SavedPosition start = position_now();
    for (const Move &m : {mv("e2", "e4", MOVE_DOUBLE), mv("c7", "c5", MOVE_DOUBLE), mv("g1", "f3")}) {
        Move list[MAX_MOVES];
        ASSERT_GE(play_legal(list, generate_moves(list), m), 0);
        EXPECT_EQ(ply, 0);
    }
    EXPECT_TRUE(board_is_consistent());
    const uint64_t key = hash_key;
    setup_or_fail("rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
    EXPECT_EQ(hash_key, key);
    setup_or_fail(START_POSITION);
    for (const Move &m : {mv("e2", "e4", MOVE_DOUBLE), mv("c7", "c5", MOVE_DOUBLE), mv("g1", "f3")})
        ASSERT_TRUE(play_game_move(m));
    for (int i = 0; i < 3; i++) {
        take_back_game_move();
        EXPECT_EQ(ply, 0);
    }
    expect_position_is(start);
}

// Handing the move over: the key and the en-passant square follow and the
// history goes; refused while the king of the side not to move would stand
// in check.
TEST(Moves, GiveMoveToTheOtherSide) {
    const struct {
        const char *fen;
        const char *played;   // a double step first, or nothing
        int to;               // the side given the move
        bool given;
        const char *fen_after;   // the position a setup would give, when given
    } cases[] = {
        {START_POSITION, "e2e4", WHITE, true, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", nullptr, BLACK, true, "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", nullptr, WHITE, true, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},   // to move already
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", nullptr, BLACK, false, nullptr},   // White in check
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fen);
        setup_or_fail(c.fen);
        if (c.played) {
            ASSERT_TRUE(play_coordinates(c.played));
        }
        const SavedPosition before = position_now();
        ASSERT_EQ(give_move_to(c.to), c.given);
        if (!c.given) {
            expect_position_is(before);
            continue;
        }
        EXPECT_TRUE(board_is_consistent());
        EXPECT_EQ(side, c.to);
        EXPECT_EQ(ep_square, -1);
        EXPECT_EQ(history_count, side == before.side ? before.history_count : 0);
        const uint64_t key = hash_key;
        setup_or_fail(c.fen_after);
        EXPECT_EQ(hash_key, key);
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
        const SavedPosition before = position_now();
        const int first = first_legal(list, count);
        expect_position_is(before);
        ASSERT_EQ(first >= 0, c.has_move);
        for (int i = 0; i < (first >= 0 ? first : count); i++) EXPECT_FALSE(try_move(list[i])) << i;
        if (first >= 0) {
            EXPECT_TRUE(try_move(list[first]));
        }
    }
}

}  // namespace
