// The protocol driver fed arbitrary lines, as a GUI gone wrong might send
// them: after each line the driver also gets "sd 1", so that whatever the
// lines ask for, a search ends after its first iteration. The session must
// end (at quit or the end of input) with a sound position.

#include <cstdio>
#include <string>

#include "board/position.h"
#include "board/variant.h"
#include "book/book.h"
#include "frontend/config.h"
#include "frontend/xboard.h"
#include "search/timecontrol.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

const char DEPTH_LIMIT[] = "sd 1\n";

// What a session leaves behind that the next one must not inherit.
void reset_driver_state() {
    set_variant(VARIANT_NORMAL);
    computer_side = EMPTY;
    ponder_enabled = 0;
    ponder_pending = 0;
    own_book = 0;
}

}  // namespace

int fuzz_xboard(const uint8_t *data, size_t size) {
    fuzz_init();
    std::string input = "xboard\nprotover 2\n" + std::string(DEPTH_LIMIT) +
                        fuzz_session_lines(data, size, [](const std::string &line) { return line + "\n" + DEPTH_LIMIT; });
    reset_driver_state();
    fuzz_session(input, run_xboard);
    return 0;
}
