#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/base/clock.h"
#include "board/base/number.h"
#include "board/fen.h"
#include "board/position.h"
#include "eval/cache.h"
#include "frontend/bench.h"
#include "frontend/config.h"
#include "frontend/game.h"
#include "frontend/xboard_report.h"
#include "search/root.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "tools/tool.h"

constexpr int EXIT_USAGE = 2;

// The time is taken here: a root without a legal move is never searched, and
// the search's own clock and counter then hold nothing of this position.
static void fixed_depth_search(int depth, int time_ms) {
    static SearchLimits limits;
    limits = SearchLimits();
    limits.depth = depth;
    if (time_ms != NO_LIMIT) limits.time_per_move_ms = time_ms;
    node_count = 0;
    const int started = read_clock_ms();
    root_search(limits);
    printf("nodes %" PRId64 " time %d\n", total_node_count(), clock_difference(read_clock_ms(), started));
    fflush(stdout);
}

// Takes --threads N and --time MS out of the arguments; false on a bad value.
static bool take_search_options(int &argc, char **argv, int &threads, int &time_ms) {
    int kept = 0;
    for (int i = 0; i < argc; i++) {
        const bool thread_option = strcmp(argv[i], "--threads") == 0, time_option = strcmp(argv[i], "--time") == 0;
        if (!thread_option && !time_option) {
            argv[kept++] = argv[i];
            continue;
        }
        if (i + 1 >= argc) return false;
        const bool ok = thread_option ? read_int_in(argv[i + 1], 1, MAX_THREADS, threads)
                                      : read_int_in(argv[i + 1], 1, UNLIMITED_TIME_MS, time_ms);
        if (!ok) return false;
        i++;
    }
    argc = kept;
    return true;
}

// search DEPTH FEN: a fixed-depth search as the driver's sd command runs it,
// with the engine's default table sizes, printing the thinking lines and then
// "nodes N time MS" (the nodes of all threads). search DEPTH test does the
// same for each position of the console's test, each after a line "position
// N". --threads N searches with N threads; --time MS gives each search the
// budget of an st command of MS milliseconds instead of unlimited time.
int tool_search(int argc, char **argv) {
    tool_take_position_options(argc, argv);
    search_report = &XBOARD_REPORT;
    int depth = 0, threads = 1, time_ms = NO_LIMIT;
    if (!take_search_options(argc, argv, threads, time_ms) || argc < 2 || !read_int_in(argv[0], 0, MAX_ITERATION, depth)) {
        fprintf(stderr,
                "usage: kestrun-tool search [--threads N] [--time MS] DEPTH FEN|test (DEPTH from 0 to %d, N from 1 "
                "to %d)\n",
                MAX_ITERATION, MAX_THREADS);
        return EXIT_USAGE;
    }
    if (!tt_resize(DEFAULT_HASH_MB) || !ecache_resize(DEFAULT_ECACHE_MB) || !set_search_threads(threads)) {
        fprintf(stderr, "Out of memory allocating hash or evalcache.\n");
        return 1;
    }
    if (argc == 2 && strcmp(argv[1], "test") == 0) {
        for (int i = 0; i < test_position_count(); i++) {
            printf("position %d\n", i + 1);
            set_up_new_game(test_position(i));
            fixed_depth_search(depth, time_ms);
        }
        return 0;
    }
    if (!tool_setup_position(argc, argv, 1)) return EXIT_USAGE;
    fixed_depth_search(depth, time_ms);
    return 0;
}
