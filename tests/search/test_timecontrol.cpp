#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "board/base/clock.h"
#include "board/position.h"
#include "frontend/config.h"
#include "frontend/input.h"
#include "frontend/xboard.h"
#include "search/timecontrol.h"
#include "tests/helpers/in_child.h"

namespace {

struct Clock {
    int moves_per_control, level_moves, increment_ms, history_count, computer_side;
};

struct BudgetCase {
    const char *what;
    Clock clock;
    int t;
    int move_time_ms, moves_to_go, max_depth, moves_per_control_after;
};

// xboard's level and game as a time command finds them; the limits it leaves.
SearchLimits clock_report(const Clock &c, int t, LevelClock &level) {
    level.moves_per_control = c.moves_per_control;
    level.level_moves = c.level_moves;
    level.increment_ms = c.increment_ms;
    history_count = c.history_count;
    computer_side = c.computer_side;
    time_percentage = 70;
    SearchLimits limits;
    // as xboard's time command counts them: White's coming move as made
    plan_level(level, limits, c.history_count / 2 + (c.computer_side == WHITE ? 1 : 0));
    limits.time_ms[WHITE] = t;
    return limits;
}

SearchLimits clock_report(const Clock &c, int t) {
    LevelClock level;
    return clock_report(c, t, level);
}

TEST(TimeControl, BudgetFromTheClock) {
    const BudgetCase cases[] = {
        {"one clock: a fortieth", {0, 0, 0, 0, BLACK}, 300000, 7500, 40, 64, 0},
        {"increment, low clock: a share of the increment", {0, 0, 12000, 0, BLACK}, 30000, 8400, 30, 64, 0},
        {"increment, enough clock", {0, 0, 12000, 0, BLACK}, 36000, 13200, 30, 64, 0},
        {"small budget searches 32 plies", {0, 0, 0, 0, BLACK}, 100000, 2500, 40, 32, 0},
        {"last move, plenty: keep 2 s", {40, 40, 0, 78, BLACK}, 8000, 6000, 1, 64, 40},
        {"last move: 70 %", {40, 40, 0, 78, BLACK}, 7000, 4900, 1, 64, 40},
        {"last move, short: 40 % then halved", {40, 40, 0, 78, BLACK}, 1400, 280, 1, 32, 40},
        {"white counts its coming move", {40, 40, 0, 76, WHITE}, 8000, 6000, 1, 64, 40},
        {"a new control begins", {40, 40, 0, 80, BLACK}, 120000, 3000, 40, 64, 80},
        {"a short new control is a plain share", {4, 4, 0, 8, BLACK}, 2000, 500, 4, 32, 8},
        {"many moves left", {40, 40, 0, 0, WHITE}, 117000, 3000, 39, 64, 40},
        {"few moves left, short clock halved", {40, 40, 0, 72, BLACK}, 2000, 250, 4, 32, 40},
        {"few moves left", {40, 40, 0, 72, BLACK}, 20000, 5000, 4, 64, 40},
        // A game loaded ten moves past the control: the next control has begun.
        {"past a control without a report", {40, 40, 0, 100, BLACK}, 60000, 2000, 30, 32, 80},
        {"past two controls", {20, 20, 0, 90, BLACK}, 45000, 3000, 15, 64, 60},
        // A level with no moves and a negative increment: plan as for one clock.
        {"no moves per control", {0, 0, -1000, 30, BLACK}, 80000, 2000, 40, 32, 0},
        {"no level at all, negative increment", {0, 0, -1000, 0, BLACK}, 80000, 2000, 40, 32, 0},
        {"negative clock still a budget", {0, 0, 0, 0, BLACK}, -4000, -100, 40, 32, 0},
        {"huge clock does not overflow", {0, 0, 0, 0, BLACK}, INT_MAX, INT_MAX / 40, 40, 64, 0},
        {"huge increment does not overflow", {0, 0, INT_MAX, 0, BLACK}, INT_MAX, 1503238552, 30, 64, 0},
    };
    for (const BudgetCase &c : cases) {
        LevelClock level;
        const SearchBudget b = budget_for(clock_report(c.clock, c.t, level), WHITE);
        EXPECT_EQ(b.move_time_ms, c.move_time_ms) << c.what;
        EXPECT_EQ(b.moves_to_go, c.moves_to_go) << c.what;
        EXPECT_EQ(b.max_depth, c.max_depth) << c.what;
        EXPECT_EQ(level.moves_per_control, c.moves_per_control_after) << c.what;
    }
}

TEST(TimeControl, LimitsAtTheStartOfASearch) {
    side = WHITE;
    start_search_clock(clock_report({0, 0, 0, 0, BLACK}, 300000), side);
    EXPECT_EQ(half_budget, 3750);
    EXPECT_EQ(soft_limit, 15000);
    EXPECT_EQ(hard_limit, 61224);   // 3000000 / 49
    EXPECT_EQ(clock_cap_ms, 270000);

    // st 2: no clock
    SearchLimits st;
    st.time_per_move_ms = 2000;
    start_search_clock(st, side);
    EXPECT_EQ(half_budget, 1000);
    EXPECT_EQ(soft_limit, 4000);
    EXPECT_EQ(hard_limit, 2000);
    EXPECT_EQ(clock_cap_ms, -1);
    EXPECT_EQ(max_depth, 32);

    // sd: the huge budget of a fixed depth does not overflow.
    start_search_clock(SearchLimits(), side);
    EXPECT_EQ(hard_limit, UNLIMITED_TIME_MS);
    EXPECT_EQ(soft_limit, 2 * UNLIMITED_TIME_MS);
    EXPECT_EQ(max_depth, MAX_ITERATION);

    // Increment game, 30 moves: hard limit 300 T / 39 above the soft limit.
    const SearchBudget b = budget_for(clock_report({0, 0, 1000000, 0, BLACK}, 100000000), WHITE);
    EXPECT_EQ(b.move_time_ms, 100000000 / 30 + 1000000);
    start_search_clock(clock_report({0, 0, 1000000, 0, BLACK}, 100000000), side);
    EXPECT_EQ(hard_limit, int(int64_t(b.move_time_ms) * 300 / 39));
}

TEST(TimeControl, OddMoveCountsPlanAsForOneClock) {
    side = WHITE;
    for (int m : {0, -1, -5, -9, -10, INT_MIN}) {
        SearchLimits limits;
        limits.time_ms[WHITE] = 120000;
        limits.moves_to_go = m;
        start_search_clock(limits, side);
        EXPECT_EQ(half_budget, 1500) << m;
        EXPECT_EQ(soft_limit, 6000) << m;
        EXPECT_EQ(hard_limit, 24489) << m;   // 400 T / 49
    }
}

TEST(TimeControl, ClockCapKeepsTheSearchInsideTheTimeLeft) {
    side = WHITE;
    // Increment 5 s with 2 s on the clock: the budget (a share of the
    // increment) is more than the clock holds.
    const Clock increment = {0, 0, 5000, 0, BLACK};
    EXPECT_EQ(budget_for(clock_report(increment, 2000), WHITE).move_time_ms, 3500);
    start_search_clock(clock_report(increment, 2000), side);
    EXPECT_EQ(clock_cap_ms, 1800);   // a tenth kept back
    EXPECT_LE(hard_limit, 1800);
    EXPECT_LE(soft_limit, 1800);
    EXPECT_LE(half_budget, 1800);

    start_search_clock(clock_report(increment, 300), side);   // below half a second: at least 50 ms kept back
    EXPECT_EQ(clock_cap_ms, 250);

    for (int t : {40, 0, -700}) {   // xboard may report a clock at or below zero
        start_search_clock(clock_report(increment, t), side);
        EXPECT_EQ(clock_cap_ms, 0) << t;
    }
}

TEST(TimeControl, ClockDifferencesSurviveTheWrap) {
    EXPECT_EQ(clock_difference(INT_MIN + 10, INT_MAX - 9), 20);
    EXPECT_EQ(clock_difference(5, -5), 10);
    EXPECT_EQ(clock_difference(-5, 5), -10);
    int a = read_clock_ms();
    int b = read_clock_ms();
    EXPECT_GE(clock_difference(b, a), 0);
    EXPECT_LT(clock_difference(b, a), 1000);
}

void expect_stop(int expected, const char *what) {
    EXPECT_EQ(stop_request, expected) << what;
    stop_request = 0;
}

TEST(TimeControl, ThinkPollsWatchTheLimits) {
    search_mode = THINK;
    SearchLimits st;
    st.time_per_move_ms = 1000;
    start_search_clock(st, side);
    start_ms = read_clock_ms() - 5000;   // pretend the search started five seconds ago
    stop_request = 0;

    // the hard limit holds from the first iteration on, in crowded positions too
    time_checks_on = 0;
    iteration_depth = 1;
    check_interrupt(0);
    expect_stop(1, "past the hard limit in the first iteration");
    start_ms = read_clock_ms() - 500;
    check_interrupt(0);
    expect_stop(0, "before the hard limit");
    start_ms = read_clock_ms() - 5000;

    time_checks_on = 1;
    iteration_depth = 7;
    check_interrupt(-30000);
    expect_stop(1, "past the hard limit");

    hard_limit = 10000;   // between the soft and the hard limit
    soft_limit = 4000;
    iteration_score[6] = 50;
    check_interrupt(26);
    expect_stop(1, "score holds: stop");
    check_interrupt(25);
    expect_stop(0, "score dropped by more than 24: go on");
    check_interrupt(32767);
    expect_stop(1, "no overflow at the top of the window");

    soft_limit = 9000;
    check_interrupt(100);
    expect_stop(0, "before the soft limit");

    soft_limit = 4000;
    time_checks_on = 0;
    iteration_depth = 6;
    check_interrupt(26);
    expect_stop(0, "the soft limit waits for the seventh iteration");
}

// The first iteration too: the root's first legal move is known before it
// starts, and is played when the search is stopped before anything better.
TEST(TimeControl, ClockCapStopsEveryIteration) {
    search_mode = THINK;
    side = WHITE;
    start_search_clock(clock_report({0, 0, 0, 0, BLACK}, 100), side);
    EXPECT_EQ(clock_cap_ms, 50);
    start_ms = read_clock_ms() - 200;
    time_checks_on = 0;
    stop_request = 0;
    iteration_depth = 1;
    check_interrupt(0);
    expect_stop(1, "the cap stops the first iteration");
    EXPECT_EQ(clock_cap_reached(), 1);
    iteration_depth = 2;
    check_interrupt(0);
    expect_stop(1, "the cap stops the second iteration");
}

// The input layer keeps its own buffer and remembers the end of input, so
// every case runs in a child process with a fresh pipe on descriptor 0 (in_child);
// the search looks at that input through the xboard driver's eyes, as in a game.

TEST(Interrupt, PonderSeesLinesAlreadyBuffered) {
    int rc = in_child([] {
        usleep(50000);
        char line[INPUT_LINE_SIZE];
        if (!read_line(line, sizeof line) || strcmp(line, "time 3000") != 0) return 10;
        // The rest of the write now sits in the engine's buffer, not in the pipe.
        search_mode = PONDER;
        stop_request = 0;
        check_interrupt(0);
        if (stop_request != 1) return 11;
        if (!read_line(line, sizeof line) || strcmp(line, "otim 2900") != 0) return 12;   // left unread
        return 0;
    }, 0, "time 3000\notim 2900\ne7e5\n");
    EXPECT_EQ(rc, 0);
}

TEST(Interrupt, PonderGoesOnWithoutInput) {
    int rc = in_child([] {
        search_mode = PONDER;
        stop_request = 0;
        check_interrupt(0);
        return stop_request == 0 ? 0 : 10;
    }, 0, "");
    EXPECT_EQ(rc, 0);
}

TEST(Interrupt, AnalyzeDropsDotsAndStopsOnAnythingElse) {
    int rc = in_child([] {
        usleep(50000);
        search_mode = ANALYZE;
        stop_request = 0;
        check_interrupt(0);
        if (stop_request != 1) return 10;
        char line[INPUT_LINE_SIZE];
        if (!read_line(line, sizeof line) || strcmp(line, "usermove e2e4") != 0) return 11;
        stop_request = 0;
        check_interrupt(0);   // the last "." is dropped, nothing else waits
        if (stop_request != 0) return 12;
        if (input_waiting()) return 13;
        return 0;
    }, 0, ".\n  .  \n\nusermove e2e4\n.\n");
    EXPECT_EQ(rc, 0);
}

TEST(Interrupt, WithoutADriverInputNeverStopsTheSearch) {
    int rc = in_child([] {
        usleep(300000);   // a line and the end of input both wait
        input_stops_search = nullptr;
        for (int mode : {PONDER, ANALYZE}) {
            search_mode = mode;
            stop_request = 0;
            check_interrupt(0);
            if (stop_request != 0) return 10 + mode;
        }
        return 0;
    }, 0, "e7e5\n", true);
    EXPECT_EQ(rc, 0);
}

TEST(Interrupt, EndOfInputStopsAnalysisAndPondering) {
    struct Case {
        int mode;
        const char *input;
    } cases[] = {{ANALYZE, ""}, {ANALYZE, ".\n"}, {PONDER, ""}};
    for (const Case &c : cases) {
        int mode = c.mode;
        int rc = in_child([mode] {
            usleep(300000);   // until the writer has closed the pipe
            search_mode = mode;
            stop_request = 0;
            check_interrupt(0);
            if (stop_request != 1) return 10;
            return input_at_end() ? 0 : 11;
        }, 0, c.input, true);
        EXPECT_EQ(rc, 0) << mode << " '" << c.input << "'";
    }
}

}  // namespace
