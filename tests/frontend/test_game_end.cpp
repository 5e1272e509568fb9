// Game-end adjudication: one position per result line, the order of the
// checks, and the repetition scan staying inside the history.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/variant.h"
#include "frontend/game.h"
#include "frontend/game_end.h"
#include "search/ordering.h"
#include "tests/helpers/engine.h"

namespace {

// What check_game_end prints for the position as it stands.
std::string judge() {
    Move list[MAX_MOVES];
    ply = 0;
    int count = generate_moves(list);
    testing::internal::CaptureStdout();
    check_game_end(count, list);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

std::string judge_fen(const char *fen) {
    set_variant(VARIANT_NORMAL);
    engine_init();
    if (!set_up_new_game(fen)) return "setup refused";
    return judge();
}

struct Case {
    const char *fen;
    const char *line;   // expected output, empty for none
};

TEST(GameEnd, ResultLinesByPosition) {
    const Case cases[] = {
        // mates and stalemates
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "0-1 {Black mates}\n"},
        {"r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4", "1-0 {White mates}\n"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}\n"},
        {"8/8/8/8/8/6k1/5q2/7K w - - 0 1", "1/2-1/2 {Stalemate}\n"},
        {"7k/7P/7K/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}\n"},
        // material that cannot mate
        {"8/8/4k3/8/8/3K4/8/8 w - - 0 1", "1/2-1/2 {Draw by insufficient material}\n"},
        {"8/8/4k3/8/8/3K4/8/6N1 w - - 0 1", "1/2-1/2 {Draw by insufficient material}\n"},
        {"8/8/4k3/8/8/3K4/8/2B5 b - - 0 1", "1/2-1/2 {Draw by insufficient material}\n"},
        {"6n1/8/4k3/8/8/3K4/8/8 w - - 0 1", "1/2-1/2 {Draw by insufficient material}\n"},
        {"5b2/8/4k3/8/8/3K4/8/8 w - - 0 1", "1/2-1/2 {Draw by insufficient material}\n"},
        {"5b2/8/4k3/8/8/3K4/8/2B5 w - - 0 1", "1/2-1/2 {Draw by insufficient material}\n"},   // both on dark squares
        // a helpmate is still possible, or there is material to mate
        {"2b5/8/4k3/8/8/3K4/8/2B5 w - - 0 1", ""},   // bishops on squares of different colours
        {"6n1/8/4k3/8/8/3K4/8/6N1 w - - 0 1", ""},
        {"5b2/8/4k3/8/8/3K4/8/6N1 w - - 0 1", ""},
        {"6n1/8/4k3/8/8/3K4/8/2B5 w - - 0 1", ""},
        {"8/8/4k3/8/8/3K4/8/7R w - - 0 1", ""},
        {"8/8/4k3/8/8/3K4/7P/8 w - - 0 1", ""},
        {"8/7p/4k3/8/8/3K4/8/2B5 w - - 0 1", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(judge_fen(c.fen), c.line) << c.fen;
        EXPECT_EQ(game_over, c.line[0] ? 1 : 0) << c.fen;
    }
}

TEST(GameEnd, FiftyMoveRuleAtHundredPliesAndMateFirst) {
    ASSERT_EQ(judge_fen("8/8/4k3/8/8/3K4/8/7R w - - 0 1"), "");
    fifty_count = 99;
    EXPECT_EQ(judge(), "");
    EXPECT_EQ(game_over, 0);
    fifty_count = 100;
    EXPECT_EQ(judge(), "1/2-1/2 {Draw by 50 move rule}\n");
    EXPECT_EQ(game_over, 1);

    // a mate given on the hundredth ply is a mate
    ASSERT_EQ(judge_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"), "");
    fifty_count = 99;
    ASSERT_TRUE(play_coordinates("a1a8"));
    EXPECT_EQ(fifty_count, 100);
    EXPECT_EQ(judge(), "1-0 {White mates}\n");
}

TEST(GameEnd, ThirdOccurrenceIsADraw) {
    ASSERT_EQ(judge_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), "");
    const char *shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (const char *m : shuffle) {
        ASSERT_TRUE(play_coordinates(m)) << m;
        EXPECT_EQ(judge(), "") << m;   // the start position for the second time is no draw
    }
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(play_coordinates(shuffle[i]));
        EXPECT_EQ(judge(), "") << shuffle[i];
    }
    ASSERT_TRUE(play_coordinates(shuffle[3]));
    EXPECT_EQ(judge(), "1/2-1/2 {Draw by repetition}\n");
    // and once more: the check repeats its line while the position is final
    EXPECT_EQ(judge(), "1/2-1/2 {Draw by repetition}\n");
}

TEST(GameEnd, RepetitionCountsOnlySinceTheLastCaptureOrPawnMove) {
    ASSERT_EQ(judge_fen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"), "");
    const char *before[] = {"e1d1", "e8d8", "d1e1", "d8e8"};   // the position twice
    for (const char *m : before) ASSERT_TRUE(play_coordinates(m));
    ASSERT_TRUE(play_coordinates("e2e3"));   // resets the count
    const char *after[] = {"e8d8", "e1d1", "d8e8", "d1e1", "e8d8", "e1d1", "d8e8"};
    for (const char *m : after) {
        ASSERT_TRUE(play_coordinates(m));
        EXPECT_EQ(judge(), "") << m;
    }
    ASSERT_TRUE(play_coordinates("d1e1"));
    EXPECT_EQ(judge(), "1/2-1/2 {Draw by repetition}\n");
}

// The position after a double step comes back without its en-passant
// square: when no pawn could have taken en passant it is the same position,
// the third time a draw.
TEST(GameEnd, PositionAfterADoubleStepThatNoPawnCanTakeComesBack) {
    ASSERT_EQ(judge_fen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"), "");
    ASSERT_TRUE(play_coordinates("e2e4"));
    const char *round[] = {"e8d8", "e1d1", "d8e8", "d1e1"};
    for (int times = 0; times < 2; times++) {
        for (const char *m : round) {
            EXPECT_EQ(judge(), "") << m << " " << times;
            ASSERT_TRUE(play_coordinates(m));
        }
    }
    EXPECT_EQ(judge(), "1/2-1/2 {Draw by repetition}\n");
}

// After a result the history is emptied while the fifty-move count keeps its
// value: the scan must not reach in front of the first record.
TEST(GameEnd, EmptiedHistoryWithHighFiftyCount) {
    ASSERT_EQ(judge_fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1"), "");
    const char *moves[] = {"e1d1", "e8d8", "d1e1", "d8e8"};
    for (const char *m : moves) ASSERT_TRUE(play_coordinates(m));
    history_count = 0;
    EXPECT_EQ(fifty_count, 4);
    EXPECT_EQ(judge(), "");
    history_count = 2;   // two of the four records left
    EXPECT_EQ(judge(), "");
    fifty_count = 60;
    EXPECT_EQ(judge(), "");
}

}  // namespace
