#include "frontend/console.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "bitbases/egbb.h"
#include "board/perft.h"
#include "book/book.h"
#include "eval/cache.h"
#include "frontend/bench.h"
#include "frontend/commands.h"
#include "frontend/config.h"
#include "frontend/engine_name.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/uci.h"
#include "frontend/xboard.h"
#include "search/threads.h"
#include "search/tt.h"

void print_banner() {
    printf("%s is a chess engine with xboard protocol.\n", ENGINE_NAME);
    printf("\n");
    printf("\"help\" displays a list of commands.\n");
    printf("\n");
}

void release_all() {
    unload_bitbases();
    free_own_books();
    set_search_threads(1);
    tt_free();
    ecache_free();
}

namespace {

Outcome on_quit(const char *) {
    release_all();
    return LEAVE;
}

Outcome on_perft(const char *line) {
    perft_command(line);
    new_game();   // the count ends on the start position it set up: a game begins there
    printf("\n");
    return STAY;
}

Outcome on_bench(const char *line) {
    bench_command(line);
    return STAY;
}

Outcome on_test(const char *line) {
    test_command(line);
    printf("\n");
    return STAY;
}

Outcome on_xboard(const char *) {
    run_xboard();
    release_all();
    return LEAVE;
}

Outcome on_uci(const char *) {
    run_uci();
    release_all();
    return LEAVE;
}

Outcome on_help(const char *) {
    printf("\n");
    printf("perft number - Total nodes account for a given depth from the position Start\n");
    printf("test - Test 30 positions 10 s, used to build a profile guided optimization\n");
    printf("bench - Run the built-in benchmark\n");
    printf("quit - Exit the program\n");
    printf("xboard - Switch to XBoard mode\n");
    printf("\n");
    return STAY;
}

const Command<LineHandler> COMMANDS[] = {
    {"quit", on_quit},
    {"perft", on_perft},
    {"bench", on_bench},
    {"test", on_test},
    {"xboard", on_xboard},
    {"uci", on_uci},
    {"help", on_help},
};

}  // namespace

int run_console() {
    const bool prompt_wanted = isatty(0);
    char line[INPUT_LINE_SIZE];
    for (;;) {
        // The prompt is for a person at a terminal: a GUI's first protocol
        // reply must start a line of its own.
        if (prompt_wanted) {
            printf("kestrun> ");
            fflush(stdout);
        }
        if (!read_line(line, sizeof line)) return 0;   // end of input: leave at once
        char word[INPUT_LINE_SIZE];
        if (!read_word(line, word, sizeof word)) continue;   // a line without a word does nothing
        const Command<LineHandler> *c = find_command(COMMANDS, word);
        if (c && c->run(line) == LEAVE) return 0;
    }
}
