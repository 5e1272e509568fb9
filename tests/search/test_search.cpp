#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "bitbases/egbb.h"
#include "bitbases/scores.h"
#include "bitbases/syzygy.h"
#include "board/base/clock.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "board/position.h"
#include "board/variant.h"
#include "eval/evaluate.h"
#include "frontend/config.h"
#include "frontend/input.h"
#include "frontend/xboard.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/root.h"
#include "search/search.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"
#include "tests/helpers/in_child.h"

namespace {

// The state the searches below the root start from: the root's own set-up,
// then that of a first iteration with no principal variation to follow, no
// null-move search before it and no bitbases. No search mode, so neither the
// clock nor the input can interrupt.
void prepare(const char *fen) {
    setup_or_fail(fen);
    SearchLimits no_mode;
    no_mode.mode = 0;
    set_up_search(no_mode);
    iteration_depth = 1;
    follow_pv = 0;
    null_depth = 0;
    bitbases_available = 0;
}

std::string square_name(int sq) { return std::string(1, char('a' + (sq & 7))) + char('8' - (sq >> 3)); }

std::string move_name(const Move &m) { return square_name(m.from) + square_name(m.to); }

const HashEntry &slot() { return hash_table[hash_key % hash_entries]; }

// A fixed-depth search as the driver's sd command asks for it.
Move search_to_depth(int depth, int mode = THINK) { return root_search(depth_limits(depth, mode)); }

std::vector<std::string> without_times(const std::string &output) {
    // the third field of a thinking line is the time
    std::vector<std::string> lines;
    for (const std::string &line : split_lines(output)) {
        size_t at = 0;
        std::string masked;
        int field = 0;
        while (at < line.size()) {
            size_t blank = line.find(' ', at);
            std::string word = line.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
            bool thinking = isdigit(line[0]) && line.find("...") == std::string::npos;
            masked += field == 2 && thinking ? std::string("T") : word;
            if (blank == std::string::npos) break;
            masked += ' ';
            at = blank + 1;
            field++;
        }
        lines.push_back(masked);
    }
    return lines;
}

// ---------------------------------------------------------------- quiescence

TEST(Quiesce, CaptureGeneratorListAndScores) {
    // a7 can promote by push and by taking b8; the knight can take a pawn that
    // a pawn guards and a rook; f5 can take g5 en passant.
    prepare("1n2k3/P7/7p/2r2Pp1/4N3/8/8/4K3w-g6");
    Move list[MAX_MOVES];
    int n = generate_captures(list);
    std::vector<std::string> got;
    for (int i = 0; i < n; i++)
        got.push_back(move_name(list[i]) + " " + std::to_string(list[i].type) + " " + std::to_string(list[i].score));
    std::vector<std::string> expected = {
        "a7a8 5 3000050", "a7b8 5 3000050", "e4g5 1 -1", "e4c5 1 3000299", "f5g6 3 0",
    };
    EXPECT_EQ(got, expected);
}

TEST(Quiesce, StandPatAtOrAboveBetaReturnsBeta) {
    prepare("4k3/8/8/8/8/8/2QQ4/4K3w--");
    int stand = evaluate(-MATE_SCORE, MATE_SCORE);
    ASSERT_GT(stand, 500);
    EXPECT_EQ(quiesce(100, 200), 200);
    EXPECT_EQ(node_count, 0);
}

TEST(Quiesce, NoCaptureGivesTheBetterOfAlphaAndStand) {
    prepare("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3w--");
    int stand = evaluate(-MATE_SCORE, MATE_SCORE);
    EXPECT_EQ(quiesce(-1000, 1000), stand);
    EXPECT_EQ(quiesce(stand + 5, stand + 50), stand + 5);
    EXPECT_EQ(node_count, 0);
}

TEST(Quiesce, InCheckStandsPatWithoutAMateScore) {
    // Black is mated (back rank), but the quiescence search never looks at check.
    prepare("R5k1/5ppp/8/8/8/8/8/6K1b--");
    int score = quiesce(-MATE_SCORE, MATE_SCORE);
    EXPECT_GT(score, -MATE_BOUND);
    EXPECT_EQ(score, evaluate(-MATE_SCORE, MATE_SCORE));
}

TEST(Quiesce, HopelessDeltaReturnsStandWithoutSearching) {
    // White is a queen and a rook behind with plenty of material on the
    // board; a pawn capture cannot bring it back to alpha 0.
    prepare("rq2k3/pppp1ppp/8/4p3/3P4/8/PPP1PPPP/4K3w--");
    ASSERT_GT(both_sides_material(), DELTA_PHASE_MATERIAL);
    ASSERT_LT(evaluate(-MATE_SCORE, MATE_SCORE), -950);
    EXPECT_EQ(quiesce(0, 1), evaluate(0, 1));
    EXPECT_EQ(node_count, 0);
}

TEST(Quiesce, LosingCapturesAreNeverSearched) {
    // Nxe5 loses the knight to the d6 pawn: generated with score -1, not made.
    prepare("4k3/8/3p4/4p3/8/5N2/8/4K3w--");
    EXPECT_LE(both_sides_material(), DELTA_PHASE_MATERIAL);
    quiesce(-MATE_SCORE, MATE_SCORE);
    EXPECT_EQ(node_count, 0);
}

TEST(Quiesce, EnPassantOnlyWhenDeltaIsNegative) {
    // Low material: delta is 0 and the empty e.p. destination is worth 0.
    prepare("4k3/8/8/3pP3/8/8/8/4K3w-d6");
    ASSERT_EQ(ep_square, square_from_text("d6"));
    quiesce(-MATE_SCORE, MATE_SCORE);
    EXPECT_EQ(node_count, 0);
    // Plenty of material, level: delta is negative and e.p. (the only capture) is tried.
    prepare("r3k2q/p6p/8/3pP3/8/8/P6P/R3K2Q w - d6 0 1");
    ASSERT_GT(both_sides_material(), DELTA_PHASE_MATERIAL);
    ASSERT_LT(evaluate(-MATE_SCORE, MATE_SCORE), 200);
    quiesce(-MATE_SCORE, MATE_SCORE);
    EXPECT_GE(node_count, 1);
}

// ------------------------------------------------------------------- search

TEST(Search, RepetitionScoresZeroBeforeTheTable) {
    prepare(START_POSITION);
    ASSERT_TRUE(play_coordinates("g1f3") && play_coordinates("g8f6") && play_coordinates("f3g1") && play_coordinates("f6g8"));
    ply = 0;
    node_count = 0;
    EXPECT_EQ(search(-MATE_SCORE, MATE_SCORE, 40, 1), 0);
    EXPECT_EQ(node_count, 0);
}

TEST(Search, RepetitionScanStopsAtTheFirstRecord) {
    // After "result" empties the history the fifty-move count stays.
    prepare(START_POSITION);
    ASSERT_TRUE(play_coordinates("g1f3") && play_coordinates("g8f6"));
    history_count = 0;
    ply = 0;
    ASSERT_EQ(fifty_count, 2);
    fifty_count = 60;
    int score = search(-MATE_SCORE, MATE_SCORE, 16, 1);
    EXPECT_GT(score, -200);
    EXPECT_LT(score, 200);
}

TEST(Search, FiftyMoveRuleReturnsZeroUnlessCutOff) {
    prepare("4k3/8/8/3q4/8/8/3R4/4K3w--");
    fifty_count = 100;
    uint64_t key = hash_key;
    // A full window has no cut-off: 0, and nothing stored for this position.
    EXPECT_EQ(search(-MATE_SCORE, MATE_SCORE, 16, 1), 0);
    hash_key = key;
    EXPECT_NE(slot().key, key);
    // Rxd5 wins the queen: that cut-off is returned as it is.
    EXPECT_GE(search(100, 300, 16, 1), 300);
}

TEST(Search, MateAndStalemateScores) {
    struct Case {
        const char *fen;
        int node_ply, expected;
    } cases[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1b--", 3, 3 - MATE_SCORE},   // back-rank mate
        {"7k/5Q2/6K1/8/8/8/8/8b--", 3, 0},                   // stalemate
        {"R5k1/5ppp/8/8/8/8/8/6K1b--", 0, -MATE_SCORE},
    };
    for (const Case &c : cases) {
        prepare(c.fen);
        ply = c.node_ply;
        EXPECT_EQ(search(-MATE_SCORE, MATE_SCORE, 8, 1), c.expected) << c.fen;
        EXPECT_EQ(slot().key, hash_key);
        EXPECT_EQ(slot().flag, HASH_UPPER);
        EXPECT_EQ(node_count, 0);
    }
}

TEST(Search, NullMoveNotPushedIntoAFullHistory) {
    prepare("4k3/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRw--");
    // An impossible game length: no move and no null move may be pushed.
    history_count = GAME_HISTORY_SIZE;
    fifty_count = 0;
    int score = search(-30000, -29000, 40, 1);   // far below White's evaluation: a null move would be tried
    EXPECT_EQ(history_count, GAME_HISTORY_SIZE);
    EXPECT_EQ(score, 0);   // make_move refuses every move: no legal move, not in check
}

int first_probe_ply;
int fake_probe(int, int, int, int, int, int, int, int, int) {
    if (first_probe_ply < 0) first_probe_ply = ply;
    return 1000;
}

TEST(Search, BitbaseProbeRules) {
    struct Case {
        const char *fen;
        const char *move;       // the move that led to the node
        int men_setting, load_type, iteration, node_ply;
        bool probed;
    } cases[] = {
        // lim = 2 * 9 / 3 = 6
        {"4k3/8/8/8/8/8/3QK3/8w--", "e2e3", 5, 1, 9, 6, true},    // at lim: always
        {"4k3/8/8/8/8/8/3QK3/8w--", "e2e3", 5, 1, 9, 5, false},   // nearer the root after a quiet king move
        {"4k3/8/8/8/8/8/3PK3/8w--", "d2d3", 5, 1, 9, 5, true},    // ...but after a pawn move
        {"4k3/8/8/8/8/8/3QK3/8w--", "e2e3", 5, 1, 9, 7, true},    // beyond lim: few men
        {"4k3/8/8/8/8/8/2RQK3/8w--", "e2e3", 5, 1, 9, 7, true},   // beyond lim, 4 men
        {"4k3/8/8/8/8/8/1RRQK3/8w--", "e2e3", 5, 1, 9, 7, false}, // beyond lim, 5 men with load type 1
        {"4k3/8/8/8/8/8/1RRQK3/8w--", "e2e3", 5, 3, 9, 7, true},  // load type 3
        {"4k3/8/8/8/8/8/1RRQK3/8w--", "e2e3", 3, 3, 9, 6, false}, // more men than the setting
        {"4k3/8/8/8/8/8/RRRQK3/8w--", "e2e3", 9, 3, 9, 6, false}, // never more than 3 besides the kings
    };
    for (const Case &c : cases) {
        prepare(c.fen);
        ASSERT_TRUE(play_coordinates(c.move)) << c.move;
        bitbases_available = 1;
        bitbase_load_type = c.load_type;
        probe_bitbase = fake_probe;
        egbb_men = c.men_setting;
        iteration_depth = c.iteration;
        ply = c.node_ply;
        first_probe_ply = -1;
        // The node decides before it searches a move: a probe at its own ply is its own.
        int score = search(-100, 100, 24, 1);
        EXPECT_EQ(first_probe_ply == c.node_ply, c.probed) << c.fen << " ply " << c.node_ply;
        if (c.probed) {
            EXPECT_EQ(score, 1000 - c.node_ply);
        }
    }
    bitbases_available = 0;
    probe_bitbase = nullptr;
    egbb_men = 5;
}

// -------------------------------------------------------------- root search

TEST(RootSearch, NoLegalMoveReturnsAtOnceSilently) {
    for (const char *fen : {"R5k1/5ppp/8/8/8/8/8/6K1b--", "7k/5Q2/6K1/8/8/8/8/8b--"}) {
        for (int mode : {THINK, PONDER, ANALYZE}) {
            prepare(fen);
            testing::internal::CaptureStdout();
            Move m = search_to_depth(10, mode);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_TRUE(is_no_move(m));
        }
    }
}

TEST(RootSearch, ThinkingLinesOfAMateByPromotion) {
    prepare("k7/2P5/1K6/8/8/8/8/8w--");
    testing::internal::CaptureStdout();
    Move m = search_to_depth(3);
    std::vector<std::string> lines = without_times(testing::internal::GetCapturedStdout());
    EXPECT_EQ(move_name(m), "c7c8");
    EXPECT_EQ(m.type, MOVE_PROMO_Q);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "0 0 0 0 searching...");
    for (int i = 1; i <= 3; i++) {
        std::string start = std::to_string(i) + " 32766 T ";
        EXPECT_EQ(lines[i].substr(0, start.size()), start) << lines[i];
        EXPECT_EQ(lines[i].substr(lines[i].size() - 8), " c7c8=q ") << lines[i];
    }
}

TEST(RootSearch, CastlingInTheVariationByVariant) {
    // Only O-O mates: the rook lands on f1 and the f-file is open.
    set_variant(VARIANT_FISCHERANDOM);
    prepare("4rkr1/4p1p1/8/8/8/8/8/5K1R w H - 0 1");
    testing::internal::CaptureStdout();
    Move m = search_to_depth(2);
    std::vector<std::string> lines = without_times(testing::internal::GetCapturedStdout());
    set_variant(VARIANT_NORMAL);
    EXPECT_EQ(m.type, MOVE_CASTLE);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(0, 10), "1 32766 T ");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 5), " O-O ") << lines[1];
}

TEST(RootSearch, SameSearchTwicePrintsTheSameLines) {
    const char *fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2Rw KQkq-";
    std::vector<std::string> runs[2];
    for (auto &run : runs) {
        prepare(fen);
        testing::internal::CaptureStdout();
        search_to_depth(6);
        run = without_times(testing::internal::GetCapturedStdout());
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_GE(runs[0].size(), 7u);
}

TEST(RootSearch, DepthLimitAboveTheTableIsCapped) {
    prepare("8/8/4k3/8/8/4K3/8/8w--");   // bare kings: every iteration is quick
    testing::internal::CaptureStdout();
    Move m = search_to_depth(1000);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(is_no_move(m));
    EXPECT_LE(iteration_depth, MAX_ITERATION);
}

TEST(RootSearch, FirstSixIterationsCompleteWhateverTheBudget) {
    prepare("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2Rw KQkq-");
    SearchLimits limits;
    limits.time_per_move_ms = 1;   // far less than six iterations take
    testing::internal::CaptureStdout();
    Move m = root_search(limits);
    testing::internal::GetCapturedStdout();
    EXPECT_GE(iteration_depth, 6);
    EXPECT_TRUE(is_legal_now(m));
}

TEST(RootSearch, OnlyMoveStopsAfterTheSixthIteration) {
    prepare("7k/8/8/8/8/8/1r6/K7w--");   // Kxb2 is the only legal move
    SearchLimits limits;
    limits.time_per_move_ms = 60000;
    testing::internal::CaptureStdout();
    Move m = root_search(limits);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(move_name(m), "a1b2");
    EXPECT_EQ(iteration_depth, 6);
}

TEST(RootSearch, ClockCapEndsTheSearchInsideTheTimeLeft) {
    // Increment 5 s with 1 s left: the budget (70 % of the increment) is far
    // more than the clock holds. The search stops before the clock runs out.
    prepare("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2Rw KQkq-");
    SearchLimits limits;
    limits.increment_ms[WHITE] = 5000;
    limits.time_ms[WHITE] = 1000;
    testing::internal::CaptureStdout();
    Move m = root_search(limits);
    testing::internal::GetCapturedStdout();
    int used = elapsed_ms();
    EXPECT_TRUE(is_legal_now(m));
    EXPECT_LT(used, 1000);

    // A clock at or below zero still gets a move: the first iteration completes.
    for (int t : {0, -2000}) {
        limits.time_ms[WHITE] = t;
        testing::internal::CaptureStdout();
        m = root_search(limits);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(is_legal_now(m)) << t;
    }
}

int no_input_yet(int) { return 0; }

// A search that waits for the GUI's next line polls often in the middlegame
// too; a search on its own budget keeps the long interval there.
TEST(RootSearch, PonderingAndAnalysisPollTheInputOften) {
    const struct {
        int mode;
        int interval;
    } cases[] = {{THINK, 65536}, {PONDER, 1024}, {ANALYZE, 1024}};
    int (*saved)(int) = input_stops_search;
    input_stops_search = no_input_yet;
    for (const auto &c : cases) {
        setup_or_fail("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2Rw KQkq-");
        SearchLimits limits;
        limits.mode = c.mode;
        set_up_search(limits);
        EXPECT_EQ(poll_interval, c.interval) << c.mode;
    }
    input_stops_search = saved;
    search_mode = 0;
}

TEST(RootSearch, PonderingEndsWhenInputArrives) {
    int rc = in_child(
        [] {
            prepare("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2Rw KQkq-");
            testing::internal::CaptureStdout();
            search_to_depth(64, PONDER);
            testing::internal::GetCapturedStdout();
            if (stop_request != 1) return 10;
            if (iteration_depth >= 30) return 11;
            char line[INPUT_LINE_SIZE];
            if (!read_line(line, sizeof line) || strcmp(line, "time 3000") != 0) return 12;
            return 0;
        },
        300, "time 3000\notim 3000\ne7e5\n");
    EXPECT_EQ(rc, 0);
}

TEST(RootSearch, AnalysisDropsDotsAndStopsForAMove) {
    int rc = in_child(
        [] {
            prepare("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2Rw KQkq-");
            testing::internal::CaptureStdout();
            search_to_depth(64, ANALYZE);
            std::string out = testing::internal::GetCapturedStdout();
            if (out.find("searching") != std::string::npos) return 10;
            char line[INPUT_LINE_SIZE];
            if (!read_line(line, sizeof line) || strcmp(line, "e1g1") != 0) return 11;
            return 0;
        },
        300, ".\n.\ne1g1\n");
    EXPECT_EQ(rc, 0);
}

}  // namespace
