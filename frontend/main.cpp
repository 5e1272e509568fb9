#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "book/book.h"
#include "eval/cache.h"
#include "frontend/bench.h"
#include "frontend/config.h"
#include "frontend/console.h"
#include "frontend/game_end.h"
#include "frontend/xboard_report.h"
#include "search/threads.h"
#include "search/tt.h"

int main(int argc, char **argv) {
    // Standard output is a pipe to a GUI, where the C library would hold the
    // lines in a buffer until it filled: each line goes out as it ends, the
    // start-up lines included (Scid waits for the first one before it speaks).
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // the console's searches (test, bench) print xboard's lines, as the engine always has
    search_report = &XBOARD_REPORT;
    // The bench that match runners and OpenBench workers run: fixed searches
    // and one line of nodes and speed, with no configuration and no console.
    if (argc >= 2 && strcmp(argv[1], "bench") == 0) return command_line_bench(argc - 2, argv + 2);
    print_banner();
    choose_data_folder(argc, argv);
    read_config_file();
    read_arguments(argc, argv);
    update_own_book();
    if (!tt_resize(hash_mb) || !ecache_resize(ecache_mb) || !set_search_threads(search_threads)) {
        printf("Out of memory allocating hash or evalcache.\n");
        return 1;
    }
    if (search_thread_count() < search_threads)
        printf("Threads: only %d of %d threads could be started; searching with %d\n", search_thread_count(),
               search_threads, search_thread_count());
    fill_key_tables();
    computer_side = EMPTY;
    game_over = 0;
    return run_console();
}
