#include "search/timecontrol.h"

int search_mode;
int stop_request;
int move_time_ms;
int moves_to_go;
int max_depth;
int moves_per_control;
int increment_ms;
int level_moves;

int64_t node_count;
int poll_interval;
int iteration_depth = 1;
int iteration_score[MAX_ITERATION + 2];

int start_ms;
int half_budget;
int soft_limit;
int hard_limit;
int time_checks_on;

int read_clock_ms() { return 0; }
int elapsed_ms() { return 0; }
void compute_move_time(int) {}
void start_clock() {}
void check_interrupt(int) {}
