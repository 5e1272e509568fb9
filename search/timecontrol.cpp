#include "search/timecontrol.h"

#include <climits>

#include "board/base/clock.h"
#include "board/position.h"
#include "search/threads.h"
#include "search/tt.h"

int time_percentage = 70;

int search_mode;                        // THINK, PONDER or ANALYZE: why the running search runs
thread_local int stop_request;          // 1 makes a running search unwind

int64_t node_limit;                                    // the search stops once all threads made this many; 0 for none
thread_local int sel_depth;
thread_local int poll_interval = 65536;                // a power of two: check_interrupt runs at its multiples of node_count
thread_local int iteration_depth = 1;                  // iteration being searched
thread_local int iteration_score[MAX_ITERATION + 2];   // best score of the last pass of each iteration

int max_depth;        // last iteration the root search may start
int start_ms;         // clock reading when the root search started
int half_budget;      // after an iteration past this, a steady score ends the search
int soft_limit;       // past this, a poll whose alpha holds the score ends the search
int hard_limit;       // past this, the first poll ends the search
int time_checks_on;   // 1 from the seventh iteration of a THINK search on
int clock_cap_ms = -1;   // no search may run past this, or -1
int whole_budget;     // the budget is a time to use: only the hard limit ends the search
int mate_limit;       // moves of the mate that ends the search, 0 for none
int node_rate;        // nodes per second of the search's own clock, 0 for the wall clock

int (*input_stops_search)(int mode);   // the protocol driver's look at its input, or nullptr

constexpr int WHOLE_GAME_MOVES = 40;        // moves assumed left when the game is on one clock
constexpr int INCREMENT_GAME_MOVES = 30;    // the same with an increment
constexpr int INCREMENT_SHARE_BELOW = 3;    // with less than this many increments on the clock, a share of one
constexpr int LAST_MOVE_SPARE_MS = 2000;    // kept back at the last move before a control
constexpr int LAST_MOVE_PLENTY_MS = 7499;   // above this the spare is taken off instead of a share
constexpr int LAST_MOVE_SHORT_MS = 1499;    // at or below this the share is lowered further
constexpr int SHORT_SHARE_CUT = 30;         // percentage points taken off the share then
constexpr int SHORT_BUDGET_MS = 2999;       // budgets this small are halved, and searched less deep
constexpr int SHORT_BUDGET_DEPTH = 32;
constexpr int FEW_MOVES_LEFT = 5;           // up to this many moves left the budget is halved when short
constexpr int HARD_LIMIT_MOVES = 9;         // hard limit = 10 T M / (M + 9)
constexpr int HARD_LIMIT_FACTOR = 10;
constexpr int CLOCK_RESERVE_MIN_MS = 50;    // never used: the larger of this and a tenth of the clock
constexpr int CLOCK_RESERVE_DIVISOR = 10;
// A GUI that keeps the clocks itself and adds a small increment after every
// move would see the clock run down to the increment: 1.2 s of it are neither
// planned with nor used (of a clock below that, nine tenths), so that the
// clock at a move stays above a second even when a move overruns its time.
constexpr int FIRM_RESERVE_MS = 1200;

static int clamp_to_int(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

int elapsed_ms() {
    if (node_rate > 0) return clamp_to_int(total_node_count() * 1000 / node_rate);
    return clock_difference(read_clock_ms(), start_ms);
}

int depth_for_budget(int ms) { return ms <= SHORT_BUDGET_MS ? SHORT_BUDGET_DEPTH : MAX_ITERATION; }

// The budget with `left` moves (1 or more) to go until the next control.
static int64_t budget_for_moves_left(int64_t t, int left) {
    if (left == 1) {
        int64_t share;
        if (t > LAST_MOVE_PLENTY_MS) {
            share = t - LAST_MOVE_SPARE_MS;
        } else {
            int p = t <= LAST_MOVE_SHORT_MS ? time_percentage - SHORT_SHARE_CUT : time_percentage;
            share = t * p / 100;
        }
        if (share <= SHORT_BUDGET_MS) share /= 2;
        return share;
    }
    if (left > FEW_MOVES_LEFT) return t / left;
    int64_t time_left = t;
    if (time_left <= SHORT_BUDGET_MS) time_left /= 2;
    return time_left / left;
}

void plan_level(LevelClock &level, SearchLimits &limits, int moves_made) {
    limits.moves_to_go = 0;
    limits.control_begins = false;
    limits.increment_ms[WHITE] = limits.increment_ms[BLACK] = 0;
    if (level.moves_per_control == 0 && level.increment_ms >= 0) {
        // the whole game on one clock, with or without an increment
        limits.increment_ms[WHITE] = limits.increment_ms[BLACK] = level.increment_ms;
        return;
    }
    int left = level.moves_per_control - moves_made;
    if (left < 0 && level.level_moves > 0) {
        // The move that began a new control passed without a clock report
        // (a game loaded past it, for example): catch up with the controls
        // that have begun since instead of planning with a negative count.
        int behind = (-left + level.level_moves - 1) / level.level_moves;
        level.moves_per_control += behind * level.level_moves;
        left += behind * level.level_moves;
    }
    if (left <= 0 && level.level_moves <= 0) return;   // no moves per control to begin one with: one clock
    if (left == 0) {
        level.moves_per_control += level.level_moves;
        limits.moves_to_go = level.level_moves;
        limits.control_begins = true;
        return;
    }
    limits.moves_to_go = left;
}

// The budget of a clock of t milliseconds for its side.
static int64_t clock_budget(const SearchLimits &limits, int64_t t, int increment, SearchBudget &b) {
    if (limits.moves_to_go > 0) {
        b.moves_to_go = limits.moves_to_go;
        if (limits.control_begins) return t / limits.moves_to_go;
        return budget_for_moves_left(t, limits.moves_to_go);
    }
    if (increment > 0) {
        b.moves_to_go = INCREMENT_GAME_MOVES;
        if (t < INCREMENT_SHARE_BELOW * int64_t(increment)) return int64_t(increment) * time_percentage / 100;
        return t / INCREMENT_GAME_MOVES + increment;
    }
    b.moves_to_go = WHOLE_GAME_MOVES;
    return t / WHOLE_GAME_MOVES;
}

static int deeper_limit(int depth, int limit) { return limit >= 0 && limit < depth ? limit : depth; }

SearchBudget budget_for(const SearchLimits &limits, int side_to_move) {
    SearchBudget b;
    const int own = side_to_move == WHITE ? WHITE : BLACK;
    if (limits.mode != ANALYZE && limits.move_time_ms != NO_LIMIT) {
        // a time to use whole: the moves of the search, not a plan for a game
        int64_t t = int64_t(limits.move_time_ms) - limits.overhead_ms;
        b.move_time_ms = clamp_to_int(t > 0 ? t : 0);
        b.clock_cap_ms = b.move_time_ms;
        b.whole_budget = true;
        b.max_depth = b.move_time_ms > 0 ? MAX_ITERATION : 0;
    } else if (limits.mode != ANALYZE && limits.time_per_move_ms != NO_LIMIT) {
        b.move_time_ms = limits.time_per_move_ms;
        b.max_depth = depth_for_budget(b.move_time_ms);
    } else if (limits.mode != ANALYZE && limits.time_ms[own] != NO_LIMIT) {
        int64_t t = int64_t(limits.time_ms[own]) - limits.overhead_ms;
        if (t < 0 && limits.time_ms[own] >= 0) t = 0;
        int64_t planned = t;
        int64_t reserve = t / CLOCK_RESERVE_DIVISOR;
        if (reserve < CLOCK_RESERVE_MIN_MS) reserve = CLOCK_RESERVE_MIN_MS;
        if (limits.keep_clock_reserve) {
            int64_t firm = t - t / CLOCK_RESERVE_DIVISOR;
            if (firm > FIRM_RESERVE_MS) firm = FIRM_RESERVE_MS;
            planned = t - firm;
            if (firm > reserve) reserve = firm;
        }
        b.move_time_ms = clamp_to_int(clock_budget(limits, planned, limits.increment_ms[own], b));
        b.max_depth = depth_for_budget(b.move_time_ms);
        const int64_t cap = t - reserve;
        b.clock_cap_ms = cap > 0 ? clamp_to_int(cap) : 0;
    }
    b.max_depth = deeper_limit(b.max_depth, limits.depth);
    // a limit that leaves nothing to search: not even a first iteration
    if (limits.nodes == 0 || limits.mate == 0) b.max_depth = 0;
    return b;
}

void start_search_clock(const SearchLimits &limits, int root_side) {
    const SearchBudget b = budget_for(limits, root_side);
    start_ms = read_clock_ms();
    max_depth = b.max_depth;
    node_limit = limits.nodes > 0 ? limits.nodes : 0;
    mate_limit = limits.mate > 0 ? limits.mate : 0;
    node_rate = limits.node_rate > 0 ? limits.node_rate : 0;
    whole_budget = b.whole_budget ? 1 : 0;
    // Without a sensible count of moves left plan as for the last move
    // before a control: hard limit T, soft 2T.
    int64_t m = b.moves_to_go >= 1 ? b.moves_to_go : 1;
    int64_t t = b.move_time_ms;
    half_budget = clamp_to_int(t / 2);
    soft_limit = clamp_to_int(2 * t * m / m);
    hard_limit = clamp_to_int(HARD_LIMIT_FACTOR * t * m / (m + HARD_LIMIT_MOVES));
    clock_cap_ms = b.clock_cap_ms;
    if (clock_cap_ms >= 0) {
        if (half_budget > clock_cap_ms) half_budget = clock_cap_ms;
        if (soft_limit > clock_cap_ms) soft_limit = clock_cap_ms;
        if (hard_limit > clock_cap_ms) hard_limit = clock_cap_ms;
    }
}

int clock_cap_reached() { return clock_cap_ms >= 0 && elapsed_ms() >= clock_cap_ms ? 1 : 0; }

int mate_limit_reached(int score) {
    return mate_limit > 0 && score >= MATE_SCORE - (2 * mate_limit - 1) ? 1 : 0;
}

void check_interrupt(int alpha) {
    // Only the main thread watches the clock and the input; a helper stops when it does.
    if (thread_index != MAIN_THREAD) {
        if (helper_poll()) stop_request = 1;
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
        if (!time_checks_on || whole_budget) return;
        if (e >= soft_limit && int64_t(alpha) + SCORE_DROP_ALLOWED >= iteration_score[iteration_depth - 1])
            stop_request = 1;
    }
}
