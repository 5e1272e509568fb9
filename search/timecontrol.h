// Search control: what the root search is asked to do, the time budget of a
// move, and the polling of clock and input during the search.
#pragma once

#include <cstdint>

constexpr int THINK = 1;
constexpr int PONDER = 2;
constexpr int ANALYZE = 3;

constexpr int MAX_ITERATION = 64;   // the deepest iteration any limit allows
constexpr int UNLIMITED_TIME_MS = 33554432;
constexpr int SCORE_DROP_ALLOWED = 24;   // a score this much below the last iteration's still counts as steady

// set by the driver and the console before a root search
extern int search_mode;
extern thread_local int stop_request;
extern int move_time_ms;
extern int moves_to_go;
extern int max_depth;
extern int moves_per_control;
extern int increment_ms;
extern int level_moves;

// counters of the running search
extern thread_local int64_t node_count;
extern int64_t node_limit;   // a search stops at the first poll that finds this many nodes, counted over all
                             // threads (0: no limit), from the first iteration on
extern thread_local int poll_interval;
extern thread_local int iteration_depth;
extern thread_local int iteration_score[MAX_ITERATION + 2];

// limits of the running search, milliseconds
extern int start_ms;
extern int half_budget;
extern int soft_limit;
extern int hard_limit;
extern int time_checks_on;

// The engine's own clock as the last time command reported it. While
// move_time_ms and moves_to_go still hold the budget computed from that report
// (an st, sd or analyze changes them), a search never runs past the time left:
// clock_cap_ms is then the time left minus a reserve, else -1.
extern int clock_left_ms;
extern int clock_cap_ms;

// The wall clock in milliseconds, 32 bits that may wrap: use differences only.
int read_clock_ms();
int clock_difference(int later, int earlier);   // later - earlier across a wrap
int elapsed_ms();   // since start_ms

// Turns the clock report of a time command (t in milliseconds) into a budget.
void compute_move_time(int t);

// The same for a clock of t milliseconds with the number of moves to go until
// the next control given (at least 1), as the moves-per-control rules plan it.
void compute_move_time_to_go(int t, int moves_left);

// A fixed time for this move that the search never runs past (the first
// iteration always completes).
void set_fixed_move_time(int ms);

// No time limit at all: depth, nodes or input end the search.
void set_unlimited_time();

// The deepest iteration a budget of ms milliseconds may start: short budgets
// are searched less deep.
int depth_for_budget(int ms);

// Sets start_ms, the three limits from move_time_ms and moves_to_go, and the
// clock cap.
void start_clock();

// 1 when a clock cap is in force and the search has used it up.
int clock_cap_reached();

// A search may have to stop when input arrives, but only the protocol driver
// knows what its input means. It supplies this function, which every poll of
// a search calls with the mode (a driver whose input waits while the engine
// thinks answers 0 in THINK): 1 stops the search (the line stays for the
// driver), 0 goes on; it may read away, or answer, lines the search need not
// stop for. Without one (nullptr) input never stops a search.
extern int (*input_stops_search)(int mode);

// Called every poll_interval nodes with the node's alpha; may set stop_request.
void check_interrupt(int alpha);

// The searches poll when node_count is a multiple of poll_interval. The
// intervals are powers of two, so a mask does what a 64-bit division would
// at every node.
inline bool poll_due() { return (uint64_t(node_count) & uint64_t(poll_interval - 1)) == 0; }
