// What every fuzz target shares: the engine's tables, once per process, and
// the list of targets.
#include <cstdio>
#include <cstdlib>

#include "board/position.h"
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
