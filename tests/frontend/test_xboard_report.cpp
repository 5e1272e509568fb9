// xboard's words for what the search finds: the thinking line's fields and
// move texts, what it says of a table's result, and which variation it shows.
#include <gtest/gtest.h>

#include <string>

#include "bitbases/scores.h"
#include "bitbases/syzygy.h"
#include "board/base/clock.h"
#include "board/variant.h"
#include "frontend/xboard_report.h"
#include "search/ordering.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "tests/helpers/capture_stdout.h"
#include "tests/helpers/engine.h"

namespace {

TEST(XboardReport, MoveTextsOfTheThinkingLine) {
    struct Case {
        const char *variant;
        Move move;
        const char *text;
    } cases[] = {
        {"normal", {60, 62, MOVE_CASTLE, 0}, "e1g1 "},
        {"fischerandom", {60, 62, MOVE_CASTLE, 0}, "O-O "},
        {"fischerandom", {4, 2, MOVE_CASTLE, 0}, "O-O-O "},
        {"fischerandom", {61, 58, MOVE_CASTLE, 0}, "O-O-O "},
        {"nocastle", {52, 36, MOVE_DOUBLE, 0}, "e2e4 "},
        {"normal", {12, 4, MOVE_PROMO_Q, 0}, "e7e8=q "},
        {"normal", {51, 58, MOVE_PROMO_R, 0}, "d2c1=r "},
        {"normal", {12, 5, MOVE_PROMO_B, 0}, "e7f8=b "},
        {"normal", {12, 4, MOVE_PROMO_N, 0}, "e7e8=n "},
    };
    engine_init();
    for (const Case &c : cases) {
        set_variant_name(c.variant);
        pv[0][0] = c.move;
        pv[0][1] = {0, 0, 0, 0};   // an absent move ends the variation early
        pv[0][2] = {52, 36, MOVE_DOUBLE, 0};
        pv_length[0] = 3;
        node_count = 812;
        start_ms = read_clock_ms() - 125;
        testing::internal::CaptureStdout();
        print_thinking_line(5, 31, pv[0], pv_length[0]);
        std::string out = testing::internal::GetCapturedStdout();
        std::string expected_start = "5 31 ";
        EXPECT_EQ(out.substr(0, 5), expected_start);
        size_t nodes = out.find(" 812 ");
        ASSERT_NE(nodes, std::string::npos) << out;
        EXPECT_EQ(out.substr(nodes + 5), std::string(c.text) + "\n") << c.variant;
    }
    set_variant(VARIANT_NORMAL);
}

// A score on the bitbases' scale says what it is after the variation, and so
// does a Syzygy table's win or loss; mates the search found and evaluations
// print as before.
TEST(XboardReport, ThinkingLineNamesBitbaseResults) {
    struct Case {
        int score;
        const char *tail;
    } cases[] = {
        {BITBASE_WIN_SCORE - 23, "e2e4 (bitbase win in 23 plies) \n"},
        {-(BITBASE_WIN_SCORE - 10), "e2e4 (bitbase loss in 10 plies) \n"},
        {BITBASE_MATE_BOUND, "e2e4 (bitbase win in 600 plies) \n"},
        {BITBASE_MATE_BOUND - 1, "e2e4 (tablebase win) \n"},
        {SYZYGY_WIN_SCORE - 5, "e2e4 (tablebase win) \n"},
        {-(SYZYGY_CURSED_WIN_SCORE - 2), "e2e4 (tablebase loss) \n"},
        {BITBASE_WIN_BOUND, "e2e4 (tablebase win) \n"},
        {SYZYGY_CURSED_DRAW_SCORE, "e2e4 \n"},      // a draw by the fifty-move rule
        {BITBASE_WIN_BOUND - 1, "e2e4 \n"},          // an evaluation
        {-(BITBASE_WIN_BOUND - 1), "e2e4 \n"},
        {MATE_SCORE - 3, "e2e4 \n"},                 // a mate the search found
        {-(MATE_SCORE - 4), "e2e4 \n"},
        {0, "e2e4 \n"},
    };
    engine_init();
    set_variant(VARIANT_NORMAL);
    for (const Case &c : cases) {
        pv[0][0] = {52, 36, MOVE_DOUBLE, 0};
        pv_length[0] = 1;
        node_count = 812;
        testing::internal::CaptureStdout();
        print_thinking_line(7, c.score, pv[0], pv_length[0]);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.substr(0, 2 + std::to_string(c.score).size()), "7 " + std::to_string(c.score)) << out;
        size_t nodes = out.find(" 812 ");
        ASSERT_NE(nodes, std::string::npos) << out;
        EXPECT_EQ(out.substr(nodes + 5), c.tail) << c.score;
    }
}

// The xboard thinking line cuts a variation where it stops being a game from
// the root, as the UCI info line does: moves past that are not the engine's.
TEST(XboardReport, ThinkingLineShowsOnlyTheLegalStartOfAVariation) {
    engine_init();
    setup_or_fail("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    RootLine line{};
    line.depth = 3;
    line.score = 12;
    line.bound = HASH_EXACT;
    line.pv[0] = {E2, E4, MOVE_DOUBLE, 0};
    line.pv[1] = {E7, E5, MOVE_DOUBLE, 0};
    line.pv[2] = {E7, E5, MOVE_DOUBLE, 0};   // Black again: a stale move of another subtree
    line.pv[3] = {G1, F3, MOVE_NORMAL, 0};
    line.length = 4;
    // a line of a search: the report keeps what it showed from one search start to the next
    const std::string out = capture_stdout([&] {
        XBOARD_REPORT.search_started(ANALYZE);
        XBOARD_REPORT.line_found(1, line);
    });
    const std::string shown = " e2e4 e7e5 \n";
    ASSERT_GE(out.size(), shown.size());
    EXPECT_EQ(out.substr(out.size() - shown.size()), shown) << out;
    EXPECT_EQ(out.rfind("3 12 ", 0), 0u);
}

}  // namespace
