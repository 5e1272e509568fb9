// Search control: the budget a search's limits give it, the counters of the
// running search, and the polling of clock and input while it runs.
#pragma once

#include <cstdint>

#include "board/base/clock.h"   // the clock the limits are measured on
#include "search/limits.h"
#include "search/threads.h"

constexpr int MAX_ITERATION = 64;   // the deepest iteration any limit allows
constexpr int UNLIMITED_TIME_MS = 33554432;
constexpr int SCORE_DROP_ALLOWED = 24;   // a score this much below the last iteration's still counts as steady

// The time_percentage setting: the share of the clock the budget takes at the
// last move of a control (1 to 100).
extern int time_percentage;

// the mode of the running search (THINK, PONDER or ANALYZE; a ponderhit
// turns PONDER into THINK) and its stop
extern int search_mode;
extern thread_local int stop_request;   // each thread's own, cleared when it starts a search

// counters of the running search (node_count is the thread pool's, in
// search/threads.h); the thread_local ones are each thread's own, for one
// search (set when the thread starts it)
extern int64_t node_limit;   // a search stops at the first poll that finds this many nodes, counted over all
                             // threads (0: no limit), from the first iteration on
extern thread_local int sel_depth;   // the deepest ply a node of this thread's search reached
extern thread_local int poll_interval;
extern thread_local int iteration_depth;
extern thread_local int iteration_score[MAX_ITERATION + 2];

// limits of the running search, set from its SearchLimits when it starts
extern int max_depth;         // the last iteration the root search may start
extern int start_ms;          // clock reading when the root search started (or the ponderhit came)
extern int half_budget;       // after an iteration past this, a steady score ends the search
extern int soft_limit;        // past this, a poll whose alpha holds the score ends the search
extern int hard_limit;        // past this, the first poll ends the search
extern int time_checks_on;    // 1 from the seventh iteration of a THINK search on
extern int clock_cap_ms;      // the clock's time left less a reserve, or -1: no search runs past it
extern int whole_budget;      // 1 when the search runs until its hard limit: no steady score ends it sooner
extern int mate_limit;        // a mate in this many moves found ends the search; 0 for none
extern int node_rate;         // nodes counted as one second of the search's clock; 0: the wall clock

// What time control makes of a set of limits for the side to move: the
// budget T and the moves M it is planned for, the deepest iteration, and the
// clock's cap.
struct SearchBudget {
    int move_time_ms = UNLIMITED_TIME_MS;
    int moves_to_go = 1;
    int max_depth = MAX_ITERATION;
    int clock_cap_ms = -1;
    bool whole_budget = false;
};
SearchBudget budget_for(const SearchLimits &limits, int side_to_move);

// xboard's time control as its level command sets it and its time commands
// advance it.
struct LevelClock {
    int moves_per_control = 0;   // the move number (of one side) at which the current control ends; 0: one clock
    int level_moves = 0;         // the moves per control of the last level command
    int increment_ms = 0;        // the increment per move
};

// At a report of the engine's clock: the moves the level leaves until its
// next control (moves_to_go, control_begins, the increment of limits), with
// moves_made of the engine's moves counted as played (the driver counts them
// on the game's plies, which the trimmed history alone no longer holds);
// moves_per_control moves on when a new control begins.
void plan_level(LevelClock &level, SearchLimits &limits, int moves_made);

// Time the running search has used: the wall clock since start_ms, or its
// nodes at node_rate.
int elapsed_ms();

// The deepest iteration a budget of ms milliseconds may start: short budgets
// are searched less deep.
int depth_for_budget(int ms);

// Sets the limits of the running search from its SearchLimits for the side
// to move at its root (not at the node a poll finds the search in), and
// starts its clock.
void start_search_clock(const SearchLimits &limits, int root_side);

// 1 when a clock cap is in force and the search has used it up.
int clock_cap_reached();

// 1 when a pass's exact score is a mate within the mate limit.
int mate_limit_reached(int score);

// A search may have to stop when input arrives, but only the protocol driver
// knows what its input means. It supplies this function, which every poll of
// a search calls with the mode: 1 stops the search (the line stays for the
// driver), 0 goes on; it may read away, or answer, lines the search need not
// stop for. Without one (nullptr) input never stops a search.
extern int (*input_stops_search)(int mode);

// Called every poll_interval nodes with the node's alpha; may set stop_request.
void check_interrupt(int alpha);

// The searches poll when node_count is a multiple of poll_interval. The
// intervals are powers of two, so a mask does what a 64-bit division would
// at every node.
inline bool poll_due() { return (uint64_t(node_count) & uint64_t(poll_interval - 1)) == 0; }
