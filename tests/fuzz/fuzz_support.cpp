// What every fuzz target shares: the engine's tables, once per process, and
// the list of targets.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "board/position.h"
#include "frontend/input.h"
#include "eval/cache.h"
#include "search/tt.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/fuzz/fuzz_support.h"

const FuzzTarget FUZZ_TARGETS[FUZZ_TARGET_COUNT] = {
    {"setup", fuzz_setup},
    {"xboard", fuzz_xboard},
    {"uci", fuzz_uci},
    {"config", fuzz_config},
    {"rebel_book", fuzz_rebel_book},
    {"polyglot_book", fuzz_polyglot_book},
    {"options", fuzz_options},
};

void fuzz_check(bool holds, const char *what) {
    if (holds) return;
    fprintf(stderr, "fuzz check failed: %s\n", what);
    abort();
}

void fuzz_init() {
    static bool done = false;
    if (done) return;
    done = true;
    fill_key_tables();
    fill_distance_table();
    fuzz_check(tt_resize(FUZZ_TABLE_MB) == 1 && ecache_resize(FUZZ_TABLE_MB) == 1, "tables allocated");
}

std::string fuzz_text(const uint8_t *data, size_t size) {
    return std::string(reinterpret_cast<const char *>(data), size);
}

void fuzz_session(std::string input, void (*driver)()) {
    if (input.size() > MOST_SESSION_BYTES) input.resize(MOST_SESSION_BYTES);
    int pipe_ends[2];
    fuzz_check(pipe(pipe_ends) == 0, "pipe");
    fuzz_check(write(pipe_ends[1], input.data(), input.size()) == ssize_t(input.size()), "input written");
    // With the write end closed, the driver meets end of input after the last byte instead of
    // waiting for more.
    close(pipe_ends[1]);
    // The real standard input is kept under another descriptor so that it can be put back once the
    // driver returns.
    const int saved_input = dup(0);
    dup2(pipe_ends[0], 0);
    close(pipe_ends[0]);
    reset_input();

    driver();
    fuzz_check(board_is_consistent(), "consistent after the session");

    dup2(saved_input, 0);
    close(saved_input);
    reset_input();
}

// The loop runs one step past the last byte to flush a line that has no line feed. Text ending in
// a line feed therefore gives one more, empty line, and no bytes at all give a single empty line.
// The size limit is tested before each byte, not after a line is added, so the last line can carry
// the result past it; fuzz_session makes the final cut.
std::string fuzz_session_lines(const uint8_t *data, size_t size, std::string (*line_text)(const std::string &line)) {
    std::string input, line;
    for (size_t i = 0; i <= size && input.size() < MOST_SESSION_BYTES; i++) {
        if (i < size && data[i] != '\n') {
            line += char(data[i]);
            continue;
        }
        input += line_text(line);
        line.clear();
    }
    return input;
}
