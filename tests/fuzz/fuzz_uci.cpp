// The UCI driver fed arbitrary lines, whole command sessions as a GUI gone
// wrong might send them; every search is kept to depth 1. The session must
// end (at quit or the end of input) with a sound position.
#include <strings.h>

#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "book/book.h"
#include "frontend/config.h"
#include "frontend/uci.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {


// A Hash of gigabytes is honoured, and would be the fuzzer's memory limit
// rather than a fault: such lines are left out.
bool sets_hash(const std::string &line) {
    for (size_t i = 0; i + 4 <= line.size(); i++)
        if (strncasecmp(line.c_str() + i, "hash", 4) == 0) return line.find("setoption") != std::string::npos;
    return false;
}

// Every go also gets "depth 1", so that whatever else it asks for, the
// search ends after its first iteration (go infinite and go ponder still wait
// for their stop or ponderhit). The command of a line is its first word that
// is one; the words before it are passed over, as the driver does.
bool is_go_line(const std::string &line) {
    static const char *const COMMANDS[] = {"uci", "debug", "isready", "setoption", "register", "ucinewgame",
                                           "position", "go", "stop", "ponderhit", "quit"};
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') j++;
        std::string word = line.substr(i, j - i);
        for (const char *c : COMMANDS)
            if (word == c) return word == "go";
        i = j;
    }
    return false;
}

}  // namespace

int fuzz_uci(const uint8_t *data, size_t size) {
    fuzz_init();
    std::string input = "uci\n" + fuzz_session_lines(data, size, [](const std::string &line) {
        if (sets_hash(line)) return std::string();
        return line + (is_go_line(line) ? " depth 1\n" : "\n");
    });
    own_book = 0;
    // the board a session finds is the last one's; the first finds none at all
    setup_position(START_POSITION);
    fuzz_session(input, run_uci);
    return 0;
}
