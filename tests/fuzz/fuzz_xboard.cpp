// The protocol driver fed arbitrary lines, as a GUI gone wrong might send
// them: after each line the driver also gets "sd 1", so that whatever the
// lines ask for, a search ends after its first iteration. The session must
// end (at quit or the end of input) with a sound position.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "board/position.h"
#include "book/book.h"
#include "frontend/config.h"
#include "frontend/input.h"
#include "frontend/xboard.h"
#include "search/timecontrol.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

// The whole input must fit in a pipe's buffer, which is written before the
// driver starts reading.
constexpr size_t MOST_INPUT_BYTES = 32768;
const char DEPTH_LIMIT[] = "sd 1\n";

// What a session leaves behind that the next one must not inherit.
void reset_driver_state() {
    snprintf(variant_name, sizeof variant_name, "normal");
    computer_side = EMPTY;
    ponder_enabled = 0;
    ponder_pending = 0;
    own_book = 0;
}

}  // namespace

int fuzz_xboard(const uint8_t *data, size_t size) {
    fuzz_init();
    std::string input = "xboard\nprotover 2\n" + std::string(DEPTH_LIMIT);
    std::string line;
    for (size_t i = 0; i <= size && input.size() < MOST_INPUT_BYTES; i++) {
        if (i < size && data[i] != '\n') {
            line += char(data[i]);
            continue;
        }
        input += line + "\n" + DEPTH_LIMIT;
        line.clear();
    }
    if (input.size() > MOST_INPUT_BYTES) input.resize(MOST_INPUT_BYTES);

    int pipe_ends[2];
    fuzz_check(pipe(pipe_ends) == 0, "pipe");
    fuzz_check(write(pipe_ends[1], input.data(), input.size()) == ssize_t(input.size()), "input written");
    close(pipe_ends[1]);
    const int saved_input = dup(0);
    dup2(pipe_ends[0], 0);
    close(pipe_ends[0]);
    reset_input();
    reset_driver_state();

    run_xboard();
    fuzz_check(board_is_consistent(), "consistent after the session");

    dup2(saved_input, 0);
    close(saved_input);
    reset_input();
    return 0;
}
