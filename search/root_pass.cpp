/*
 * Starts a root pass, searches its moves one at a time, and copies row 0 of the variation to and
 * from a RootLine.
 */
#include "search/root_pass.h"

#include <cstring>

#include "board/makemove.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/timecontrol.h"

void watch_clock_closely() {
    // Only lowers the interval: 65536 becomes 1024, a smaller one stays.
    if (poll_interval > POLL_ON_THE_CLOCK) poll_interval = POLL_ON_THE_CLOCK;
}

int start_root_pass(int iteration) {
    iteration_depth = iteration;
    // Only the length is cleared: after a pass that raised nothing, deepen still reads pv[0][0].
    pv_length[0] = 0;
    return ONE_PLY * iteration;
}

int search_made_root_move(const Move &m, int alpha, int beta, int depth, bool root_in_check, int number) {
    node_count++;
    const bool gives_check = king_in_check();
    const int extension = root_in_check ? ONE_PLY : 0;
    // The final false keeps root moves from the deeper late-move reduction.
    const int s = search_made_move(m, alpha, beta, depth, extension, number, gives_check, false);
    unmake_move();
    return s;
}

void line_from_row_zero(RootLine &line, int iteration, int score, int bound) {
    line.depth = iteration;
    line.score = score;
    line.bound = bound;
    line.length = pv_length[0];
    memcpy(line.pv, pv[0], sizeof line.pv);
}

void row_zero_from_line(const RootLine &line) {
    memcpy(pv[0], line.pv, sizeof line.pv);
    pv_length[0] = line.length;
}
