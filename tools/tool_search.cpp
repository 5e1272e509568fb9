#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/position.h"
#include "frontend/bench.h"
#include "frontend/config.h"
#include "search/root.h"
#include "search/timecontrol.h"
#include "tools/tool.h"

static void fixed_depth_search(int depth) {
    search_mode = THINK;
    max_depth = depth;
    move_time_ms = UNLIMITED_TIME_MS;
    moves_to_go = 1;
    root_search();
    printf("nodes %" PRId64 " time %d\n", node_count, elapsed_ms());
    fflush(stdout);
}

// search DEPTH FEN: a fixed-depth search as the driver's sd command runs it,
// with the engine's default table sizes, printing the thinking lines and then
// "nodes N time MS". search DEPTH test does the same for each position of the
// console's test, each after a line "position N".
int tool_search(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: kestrun-tool search DEPTH FEN|test\n");
        return 2;
    }
    const int depth = atoi(argv[0]);
    if (!allocate_tables(DEFAULT_HASH_MB, DEFAULT_ECACHE_MB)) {
        fprintf(stderr, "Out of memory allocating hash or evalcache.\n");
        return 1;
    }
    if (argc == 2 && strcmp(argv[1], "test") == 0) {
        for (int i = 0; i < test_position_count(); i++) {
            printf("position %d\n", i + 1);
            setup_position(test_position(i));
            fixed_depth_search(depth);
        }
        return 0;
    }
    if (!tool_setup_position(argc, argv, 1)) return 2;
    fixed_depth_search(depth);
    return 0;
}
