#include "search/timecontrol.h"

#include <sys/time.h>

#include <climits>

#include "board/position.h"
#include "board/settings.h"
#include "search/threads.h"

int search_mode;         // THINK, PONDER or ANALYZE: why the root search runs
thread_local int stop_request;        // 1 makes a running search unwind
int move_time_ms;        // budget of the next search
int moves_to_go;         // moves assumed to remain until the next time control
int max_depth;           // last iteration the root search may start
int moves_per_control;   // move number at which the current control ends, 0 for one clock
int increment_ms;        // increment per move
int level_moves;         // moves per control of the last level command

thread_local int64_t node_count;                       // moves made in this search
int64_t node_limit;                                    // the search stops once all threads made this many; 0 for none
thread_local int poll_interval = 65536;                // a power of two: check_interrupt runs at its multiples of node_count
thread_local int iteration_depth = 1;                  // iteration being searched
thread_local int iteration_score[MAX_ITERATION + 2];   // best score of the last pass of each iteration

int start_ms;         // clock reading when the root search started
int half_budget;      // after an iteration past this, a steady score ends the search
int soft_limit;       // past this, a poll whose alpha holds the score ends the search
int hard_limit;       // past this, the first poll ends the search
int time_checks_on;   // 1 from the seventh iteration of a THINK search on

int clock_left_ms;    // time left on the engine's clock at the last time command
int clock_cap_ms = -1;   // no search of the current budget may run past this, or -1

int (*input_stops_search)(int mode);   // the protocol driver's look at its input, or nullptr

// What compute_move_time produced, to tell whether the budget in force still
// comes from the clock report.
static bool clock_report_seen;
static bool fixed_move_time;   // the report was a time for this move alone: all of it may be used
static int clock_budget_ms;
static int clock_budget_moves;

constexpr int WHOLE_GAME_MOVES = 40;        // moves assumed left when the game is on one clock
constexpr int INCREMENT_GAME_MOVES = 30;    // the same with an increment
constexpr int LAST_MOVE_SPARE_MS = 2000;    // kept back at the last move before a control
constexpr int LAST_MOVE_PLENTY_MS = 7499;   // above this the spare is taken off instead of a share
constexpr int LAST_MOVE_SHORT_MS = 1499;    // at or below this the share is lowered further
constexpr int SHORT_SHARE_CUT = 30;         // percentage points taken off the share then
constexpr int SHORT_BUDGET_MS = 2999;       // budgets this small are halved, and searched less deep
constexpr int SHORT_BUDGET_DEPTH = 32;
constexpr int FEW_MOVES_LEFT = 5;           // up to this many moves left the budget is halved when short
constexpr int HARD_LIMIT_MOVES = 9;         // hard limit = 10 T M / (M + 9)
constexpr int HARD_LIMIT_FACTOR = 10;
constexpr int CLOCK_RESERVE_MIN_MS = 50;    // never planned away: the larger of this and a tenth of the clock
constexpr int CLOCK_RESERVE_DIVISOR = 10;

static int clamp_to_int(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

int read_clock_ms() {
    timeval now;
    gettimeofday(&now, nullptr);
    // 32 bits that wrap about every 49 days; unsigned so the wrap is defined.
    uint32_t ms = uint32_t(now.tv_sec) * 1000u + uint32_t(now.tv_usec / 1000);
    return int(ms);
}

int clock_difference(int later, int earlier) { return int(uint32_t(later) - uint32_t(earlier)); }

int elapsed_ms() { return clock_difference(read_clock_ms(), start_ms); }

int depth_for_budget(int ms) { return ms <= SHORT_BUDGET_MS ? SHORT_BUDGET_DEPTH : MAX_ITERATION; }

// The budget with `left` moves (1 or more) to go until the next control.
static int64_t budget_for_moves_left(int t, int left) {
    if (left == 1) {
        int64_t share;
        if (t > LAST_MOVE_PLENTY_MS) {
            share = int64_t(t) - LAST_MOVE_SPARE_MS;
        } else {
            int p = t <= LAST_MOVE_SHORT_MS ? time_percentage - SHORT_SHARE_CUT : time_percentage;
            share = int64_t(t) * p / 100;
        }
        if (share <= SHORT_BUDGET_MS) share /= 2;
        return share;
    }
    if (left > FEW_MOVES_LEFT) return t / left;
    int64_t time_left = t;
    if (time_left <= SHORT_BUDGET_MS) time_left /= 2;
    return time_left / left;
}

// The budget in force from a clock report of t milliseconds.
static void settle_budget(int64_t budget, int t) {
    move_time_ms = clamp_to_int(budget);
    max_depth = depth_for_budget(move_time_ms);

    clock_left_ms = t;
    clock_report_seen = true;
    fixed_move_time = false;
    clock_budget_ms = move_time_ms;
    clock_budget_moves = moves_to_go;
}

void compute_move_time(int t) {
    int64_t budget = t;
    if (moves_per_control == 0 && increment_ms == 0) {
        moves_to_go = WHOLE_GAME_MOVES;
        budget = t / WHOLE_GAME_MOVES;
    } else if (moves_per_control == 0 && increment_ms > 0) {
        int64_t increment = increment_ms;
        if (int64_t(t) < 3 * increment)
            budget = increment * time_percentage / 100;
        else
            budget = t / INCREMENT_GAME_MOVES + increment;
        moves_to_go = INCREMENT_GAME_MOVES;
    } else {
        int left = moves_per_control - history_count / 2;
        if (computer_side == WHITE) left--;
        if (left < 0 && level_moves > 0) {
            // The move that began a new control passed without a clock report
            // (a game loaded past it, for example): catch up with the controls
            // that have begun since instead of planning with a negative count.
            int behind = (-left + level_moves - 1) / level_moves;
            moves_per_control += behind * level_moves;
            left += behind * level_moves;
        }
        moves_to_go = left;
        if (left <= 0 && level_moves <= 0) {
            // No moves per control to start a new one with: plan as for one clock.
            moves_to_go = WHOLE_GAME_MOVES;
            budget = t / WHOLE_GAME_MOVES;
        } else if (left == 0) {
            moves_to_go = level_moves;
            moves_per_control += level_moves;
            budget = t / level_moves;
        } else {
            budget = budget_for_moves_left(t, left);
        }
    }
    settle_budget(budget, t);
}

void compute_move_time_to_go(int t, int moves_left) {
    moves_to_go = moves_left >= 1 ? moves_left : 1;
    settle_budget(budget_for_moves_left(t, moves_to_go), t);
}

void set_fixed_move_time(int ms) {
    moves_to_go = 1;
    settle_budget(ms, ms);
    fixed_move_time = true;
}

void set_unlimited_time() {
    move_time_ms = UNLIMITED_TIME_MS;
    moves_to_go = 1;
    max_depth = MAX_ITERATION;
    clock_report_seen = false;
    fixed_move_time = false;
}

void start_clock() {
    start_ms = read_clock_ms();
    // Without a sensible count of moves left (none given yet, or a count gone
    // wrong) plan as for the last move before a control: hard limit T, soft 2T.
    int64_t m = moves_to_go >= 1 ? moves_to_go : 1;
    int64_t t = move_time_ms;
    half_budget = clamp_to_int(t / 2);
    soft_limit = clamp_to_int(2 * t * m / m);
    hard_limit = clamp_to_int(HARD_LIMIT_FACTOR * t * m / (m + HARD_LIMIT_MOVES));

    clock_cap_ms = -1;
    if (clock_report_seen && move_time_ms == clock_budget_ms && moves_to_go == clock_budget_moves) {
        int reserve = clock_left_ms / CLOCK_RESERVE_DIVISOR;
        if (reserve < CLOCK_RESERVE_MIN_MS) reserve = CLOCK_RESERVE_MIN_MS;
        if (fixed_move_time) reserve = 0;
        int64_t cap = int64_t(clock_left_ms) - reserve;
        clock_cap_ms = cap > 0 ? int(cap) : 0;
        if (half_budget > clock_cap_ms) half_budget = clock_cap_ms;
        if (soft_limit > clock_cap_ms) soft_limit = clock_cap_ms;
        if (hard_limit > clock_cap_ms) hard_limit = clock_cap_ms;
    }
}

int clock_cap_reached() { return clock_cap_ms >= 0 && elapsed_ms() >= clock_cap_ms ? 1 : 0; }

void check_interrupt(int alpha) {
    // Only the main thread watches the clock and the input; a helper stops when it does.
    if (thread_index != MAIN_THREAD) {
        helper_poll();
        return;
    }
    if (node_limit > 0 && total_node_count() >= node_limit) {
        stop_request = 1;
        return;
    }
    if (input_stops_search && input_stops_search(search_mode)) {
        stop_request = 1;
        return;
    }
    if (search_mode == THINK) {
        int e = elapsed_ms();
        // The clock cap and the hard limit hold from the first iteration on:
        // the root's first legal move is known before the search starts and
        // is played when an early stop leaves nothing better, so no position,
        // however crowded, keeps the engine past its time.
        if ((clock_cap_ms >= 0 && e >= clock_cap_ms) || e >= hard_limit) {
            stop_request = 1;
            return;
        }
        if (!time_checks_on) return;
        if (e >= soft_limit && int64_t(alpha) + SCORE_DROP_ALLOWED >= iteration_score[iteration_depth - 1])
            stop_request = 1;
    }
}
