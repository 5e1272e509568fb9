#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/position.h"
#include "frontend/bench.h"
#include "frontend/config.h"
#include "frontend/game.h"
#include "search/root.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "tools/tool.h"

constexpr int EXIT_USAGE = 2;

// The time is taken here: a root without a legal move is never searched, and
// the search's own clock and counter then hold nothing of this position.
static void fixed_depth_search(int depth) {
    search_mode = THINK;
    max_depth = depth;
    move_time_ms = UNLIMITED_TIME_MS;
    moves_to_go = 1;
    node_count = 0;
    const int started = read_clock_ms();
    root_search();
    printf("nodes %" PRId64 " time %d\n", total_node_count(), clock_difference(read_clock_ms(), started));
    fflush(stdout);
}

// A depth is a plain decimal number 0..MAX_ITERATION.
static bool read_search_depth(const char *text, int &depth) {
    char *end = nullptr;
    long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > MAX_ITERATION) return false;
    depth = int(value);
    return true;
}

// search DEPTH FEN: a fixed-depth search as the driver's sd command runs it,
// with the engine's default table sizes, printing the thinking lines and then
// "nodes N time MS". search DEPTH test does the same for each position of the
// console's test, each after a line "position N".
int tool_search(int argc, char **argv) {
    tool_take_position_options(argc, argv);
    int depth = 0;
    if (argc < 2 || !read_search_depth(argv[0], depth)) {
        fprintf(stderr, "usage: kestrun-tool search DEPTH FEN|test (DEPTH from 0 to %d)\n", MAX_ITERATION);
        return EXIT_USAGE;
    }
    if (!allocate_tables(DEFAULT_HASH_MB, DEFAULT_ECACHE_MB)) {
        fprintf(stderr, "Out of memory allocating hash or evalcache.\n");
        return 1;
    }
    if (argc == 2 && strcmp(argv[1], "test") == 0) {
        for (int i = 0; i < test_position_count(); i++) {
            printf("position %d\n", i + 1);
            set_up_new_game(test_position(i));
            fixed_depth_search(depth);
        }
        return 0;
    }
    if (!tool_setup_position(argc, argv, 1)) return EXIT_USAGE;
    fixed_depth_search(depth);
    return 0;
}
