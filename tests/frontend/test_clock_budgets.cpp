// The budgets the drivers' clock commands give the engine's next move,
// worked out by hand: xboard's time and otim in centiseconds, level with an
// increment, st and sd; UCI's wtime, btime, winc, binc and movestogo less
// Move Overhead, for either colour.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "frontend/options.h"
#include "frontend/uci.h"
#include "frontend/xboard.h"
#include "search/timecontrol.h"
#include "tests/helpers/engine.h"

namespace {

struct Expected {
    int move_time_ms, moves_to_go, max_depth, clock_cap_ms;
};

void expect_budget(const SearchLimits &limits, int side_to_move, const Expected &e, const std::string &what) {
    const SearchBudget b = budget_for(limits, side_to_move);
    EXPECT_EQ(b.move_time_ms, e.move_time_ms) << what;
    EXPECT_EQ(b.moves_to_go, e.moves_to_go) << what;
    EXPECT_EQ(b.max_depth, e.max_depth) << what;
    EXPECT_EQ(b.clock_cap_ms, e.clock_cap_ms) << what;
}

struct XboardCase {
    const char *commands;   // separated by '|'; the last line's side to move is the engine's
    Expected expected;
};

TEST(ClockBudgets, XboardCommands) {
    engine_init();
    move_overhead_ms = 10;
    time_percentage = 70;
    // t below is the engine's clock in milliseconds less the 10 ms overhead.
    const XboardCase cases[] = {
        // 40 moves in 5 minutes, White to move (go would follow): t = 300000 - 10,
        // 40 moves left, T = 299990 / 40; a tenth of the clock is kept back
        {"new|level 40 5 0|time 30000|otim 12000", {7499, 40, 64, 269991}},
        // the engine plays Black after e2e4: its own clock, not the opponent's
        {"new|level 40 5 0|time 30000|otim 12000|e2e4", {7499, 40, 64, 269991}},
        {"new|level 40 5 0|time 12000|otim 30000|e2e4", {2999, 40, 32, 107991}},
        // the engine plays White and counts its coming move: 39 left, 299990 / 39
        {"new|go|level 40 5 0|time 30000|otim 30000", {7692, 39, 64, 269991}},
        // one clock with a 12 s increment: t = 49990 is at least three
        // increments, T = 49990 / 30 + 12000
        {"new|level 0 2 12|time 5000|otim 5000", {13666, 30, 64, 44991}},
        // below three increments: 70 % of the increment
        {"new|level 0 2 12|time 3000|otim 3000", {8400, 30, 64, 26991}},
        // st: the seconds a move; no clock cap
        {"new|st 7", {7000, 1, 64, -1}},
        {"new|st 2", {2000, 1, 32, -1}},
        // sd: the depth, with no clock; a time command afterwards replaces it
        {"new|sd 6", {UNLIMITED_TIME_MS, 1, 6, -1}},
        {"new|level 0 5 0|sd 6|time 30000", {7499, 40, 64, 269991}},
        // st after time: the clock no longer counts
        {"new|level 0 5 0|time 30000|st 3", {3000, 1, 64, -1}},
        // A clock reported while the engine plays neither side (after an
        // analysis, in force mode) is planned when it moves, for the side it
        // moves for: White's second move, 39 left (299990 / 39), also when the
        // opponent's move came after the report; Black's first, 40 of 195290.
        {"new|force|e2e4|level 40 5 0|analyze|exit|time 30000|otim 30000|e7e5|go", {7692, 39, 64, 269991}},
        {"new|black|level 40 2:30 30|analyze|exit|time 19530|otim 19530|go", {4882, 40, 64, 175761}},
    };
    for (const XboardCase &c : cases) {
        std::stringstream lines(c.commands);
        std::string line;
        while (std::getline(lines, line, '|')) xboard_run_line(line.c_str());
        expect_budget(xboard_move_limits(), side, c.expected, c.commands);
    }
    // A game longer than the history holds: the control counts the game's
    // moves, not the records kept. 1,947 plies, the engine White with Black
    // to move: one move to the control, 9990 less the 2 s spare.
    const char *const shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    xboard_run_line("new");
    xboard_run_line("analyze");   // no game-end check: the repetitions stand
    for (int i = 0; i < 1947; i++) xboard_run_line(shuffle[i % 4]);
    for (const char *line : {"exit", "playother", "level 975 5 0", "time 1000", "otim 1000"}) xboard_run_line(line);
    EXPECT_EQ(side, BLACK);
    expect_budget(xboard_move_limits(), side, {7990, 1, 64, 8991}, "1,947 plies, level 975 5 0, time 1000");
    xboard_run_line("nps 1000");
    EXPECT_EQ(xboard_move_limits().node_rate, 1000);
    xboard_run_line("new");
    EXPECT_EQ(xboard_move_limits().node_rate, 0) << "nps lasts until new";
}

SearchLimits after_xboard_lines(const char *commands) {
    std::stringstream lines(commands);
    std::string line;
    while (std::getline(lines, line, '|')) xboard_run_line(line.c_str());
    return xboard_move_limits();
}

// A number past 32 bits is as long a clock, as deep a search or as many moves
// as the engine counts, never the small number its low bits make.
TEST(ClockBudgets, XboardNumbersPast32BitsCountAsTheLargest) {
    engine_init();
    move_overhead_ms = 10;
    const char *const pairs[][2] = {
        // the low 32 bits: 40 moves, 1 s, depth 1, 1 s, 12 s, 1 node a second
        {"new|level 4294967336 5 0|time 30000", "new|level 2048 5 0|time 30000"},
        {"new|st 4294967297", "new|st 33554"},
        {"new|sd 4294967297", "new|sd 64"},
        {"new|sd -4294967295", "new|sd 0"},
        {"new|level 0 5 0|time 4294967396", "new|level 0 5 0|time 214748364"},
        {"new|level 0 5 0|time 3000|otim 4294967396", "new|level 0 5 0|time 3000|otim 214748364"},
        {"new|level 0 1 4294967308|time 3000", "new|level 0 1 33554|time 3000"},
        {"new|nps 4294967297|st 1", "new|nps 2147483647|st 1"},
    };
    for (const auto &pair : pairs) {
        const SearchLimits huge = after_xboard_lines(pair[0]);
        const SearchBudget a = budget_for(huge, side);
        const SearchLimits largest = after_xboard_lines(pair[1]);
        const SearchBudget b = budget_for(largest, side);
        EXPECT_EQ(a.move_time_ms, b.move_time_ms) << pair[0];
        EXPECT_EQ(a.moves_to_go, b.moves_to_go) << pair[0];
        EXPECT_EQ(a.max_depth, b.max_depth) << pair[0];
        EXPECT_EQ(a.clock_cap_ms, b.clock_cap_ms) << pair[0];
        EXPECT_EQ(huge.node_rate, largest.node_rate) << pair[0];
        EXPECT_EQ(huge.time_ms[0], largest.time_ms[0]) << pair[0];
        EXPECT_EQ(huge.time_ms[1], largest.time_ms[1]) << pair[0];
    }
    xboard_run_line("new");
}

struct UciCase {
    const char *go;       // the words after go
    int side_to_move;
    int overhead_ms;
    Expected expected;
};

TEST(ClockBudgets, UciGoWords) {
    engine_init();
    setup_or_fail(START_POSITION);
    time_percentage = 70;
    // t below is the side's clock less Move Overhead; a firm reserve of
    // min(1200, t - t / 10) is neither planned with nor used.
    const UciCase cases[] = {
        // t = 59990, planned on 58790: T = 58790 / 40; cap t - t / 10
        {"wtime 60000 btime 30000", WHITE, 10, {1469, 40, 32, 53991}},
        // Black's clock: t = 29990, 28790 / 40
        {"wtime 60000 btime 30000", BLACK, 10, {719, 40, 32, 26991}},
        // each side its own increment: 18790 / 30 + 3000 for White, 48790 / 30 + 100 for Black
        {"wtime 20000 btime 50000 winc 3000 binc 100", WHITE, 10, {3626, 30, 64, 17991}},
        {"wtime 20000 btime 50000 winc 3000 binc 100", BLACK, 10, {1726, 30, 32, 44991}},
        // Move Overhead 100: t = 9900, planned on 8700: 8700 / 30 + 100; the firm reserve is the larger
        {"wtime 10000 btime 10000 winc 100 binc 100", WHITE, 100, {390, 30, 32, 8700}},
        // a clock near a second: t = 1090, the reserve 981 leaves 109, below three increments
        {"wtime 1100 btime 1100 winc 100 binc 100", BLACK, 10, {70, 30, 32, 109}},
        // movestogo counts this move: 10 moves on 28790
        {"wtime 30000 btime 30000 movestogo 10", WHITE, 10, {2879, 10, 32, 26991}},
        // the last move before the control: 7790 less the 2 s spare
        {"wtime 1 btime 9000 movestogo 1", BLACK, 10, {5790, 1, 64, 7790}},
        // three moves on a short clock: 1290 halved, then a third
        {"wtime 2500 btime 2500 movestogo 3", WHITE, 10, {215, 3, 32, 1290}},
        // movetime: the whole of it less the overhead, and no more
        {"movetime 1000", WHITE, 10, {990, 1, 64, 990}},
        {"movetime 5", BLACK, 10, {0, 1, 0, 0}},
        // depth and nodes with a clock: the clock's budget, the depth within it
        {"wtime 60000 btime 60000 depth 7", WHITE, 10, {1469, 40, 7, 53991}},
    };
    for (const UciCase &c : cases) {
        side = c.side_to_move;
        move_overhead_ms = c.overhead_ms;
        std::string text = c.go;
        std::vector<char *> words;
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        for (char *w = strtok(buffer.data(), " "); w; w = strtok(nullptr, " ")) words.push_back(w);
        static SearchLimits limits;
        read_go_limits(words.data(), int(words.size()), limits);
        expect_budget(limits, c.side_to_move, c.expected,
                      std::string(c.go) + (c.side_to_move == WHITE ? " (white)" : " (black)"));
    }
    move_overhead_ms = 10;
    setup_or_fail(START_POSITION);
}

}  // namespace
