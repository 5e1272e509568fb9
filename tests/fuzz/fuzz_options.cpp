// The values of the engine's options, as both protocols take them: each line
// of the input picks an option (its first byte), a protocol (the second
// byte's lowest bit) and the text after them is the value, sent as
// "option NAME=VALUE" to the xboard driver or "setoption name NAME value
// VALUE" to the UCI driver. Each session then shows the options in force
// and searches one iteration; every option must hold a value of its range
// and the position must be sound.
#include <cstdint>
#include <string>

#include "board/base/number.h"
#include "board/fen.h"
#include "board/position.h"
#include "board/variant.h"
#include "book/book.h"
#include "frontend/options.h"
#include "frontend/uci.h"
#include "frontend/xboard.h"
#include "search/threads.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

// Gigabytes of hash and dozens of threads are honoured, and would be the
// fuzzer's memory and time rather than a fault: larger values are left out.
constexpr int64_t MOST_FUZZ_HASH_MB = 16;
constexpr int64_t MOST_FUZZ_THREADS = 4;

bool too_costly(const EngineOption &o, const std::string &value) {
    int64_t n;
    if (o.type != OPTION_SPIN || !read_integer(value.c_str(), n)) return false;
    if (std::string(o.name) == "Hash") return n > MOST_FUZZ_HASH_MB;
    if (std::string(o.name) == "Threads") return n > MOST_FUZZ_THREADS;
    return false;
}

void check_options_in_range() {
    for (int i = 0; i < ENGINE_OPTION_COUNT; i++) {
        const EngineOption &o = ENGINE_OPTIONS[i];
        if (o.type == OPTION_SPIN) fuzz_check(o.current() >= o.min && o.current() <= o.max, o.name);
        if (o.type == OPTION_CHECK) fuzz_check(o.current() == 0 || o.current() == 1, o.name);
    }
    fuzz_check(search_thread_count() >= 1 && search_thread_count() <= MAX_THREADS, "threads");
}

}  // namespace

int fuzz_options(const uint8_t *data, size_t size) {
    fuzz_init();
    std::string xboard = "xboard\n", uci = "uci\n", line;
    for (size_t i = 0; i <= size; i++) {
        if (i < size && data[i] != '\n') {
            line += char(data[i]);
            continue;
        }
        if (line.size() >= 2) {
            const EngineOption &o = ENGINE_OPTIONS[uint8_t(line[0]) % ENGINE_OPTION_COUNT];
            const bool to_uci = (uint8_t(line[1]) & 1) != 0;
            const std::string value = line.substr(2);
            if (!too_costly(o, value)) {
                if (to_uci && (o.protocols & IN_UCI))
                    uci += std::string("setoption name ") + o.name + (value.empty() ? "" : " value " + value) + "\n";
                else if (o.protocols & IN_XBOARD)
                    xboard += std::string("option ") + o.name + (o.type == OPTION_BUTTON ? "" : "=" + value) + "\n";
            }
        }
        line.clear();
    }
    // the options as each protocol shows them, and a search with them
    xboard += "protover 2\nnew\nsd 1\ngo\n";
    uci += "uci\nposition startpos\ngo depth 1\n";
    own_book = 0;
    setup_position(START_POSITION);
    fuzz_session(xboard, run_xboard);
    check_options_in_range();
    set_variant(VARIANT_NORMAL);
    computer_side = EMPTY;
    ponder_enabled = ponder_pending = 0;
    fuzz_session(uci, run_uci);
    check_options_in_range();
    // the next input starts from one thread and small tables
    char reason[REASON_SIZE];
    change_threads(1, reason);
    return 0;
}
