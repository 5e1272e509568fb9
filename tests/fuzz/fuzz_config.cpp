// kestrun.ini: any bytes are read line by line; every setting stays within
// its range.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bitbases/egbb.h"
#include "book/book.h"
#include "eval/cache.h"
#include "frontend/config.h"
#include "search/timecontrol.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

// One file per process, rewritten by every run.
const char *config_file_name() {
    // mkstemp replaces the X's in this array with the name it picked, so the array must be
    // writable, and static so that the pointer returned stays good and later runs get the same
    // name.
    static char name[] = "/tmp/kestrun-fuzz-ini-XXXXXX";
    static bool made = false;
    if (!made) {
        int fd = mkstemp(name);
        fuzz_check(fd >= 0, "temporary file");
        close(fd);
        made = true;
    }
    return name;
}

// memchr looks at no more than SETTING_WORD_SIZE bytes, so a word without its terminator gives
// false, where strlen would run on past it.
bool word_is_terminated(const char *word) { return memchr(word, '\0', SETTING_WORD_SIZE) != nullptr; }

}  // namespace

int fuzz_config(const uint8_t *data, size_t size) {
    fuzz_init();
    const char *name = config_file_name();
    FILE *file = fopen(name, "wb");
    fuzz_check(file != nullptr, "temporary file opened");
    fuzz_check(fwrite(data, 1, size, file) == size, "temporary file written");
    // Closing writes out what stdio still buffers; read_config_file opens the file by name and
    // could otherwise miss the end of the input.
    fclose(file);
    read_config_file(name);
    fuzz_check(hash_mb >= 1 && hash_mb <= MAX_TABLE_MB && ecache_mb >= 1 && ecache_mb <= MAX_TABLE_MB,
               "table sizes in range");
    fuzz_check(egbb_men >= 0 && egbb_cache_size >= 1 && time_percentage >= 1 && time_percentage <= 100,
               "bitbase and time settings in range");
    const char *words[] = {ownbook, mainbook_name, tourbook_name, polyglot_book_name, polyglot_choice, egbb_path, gui};
    for (const char *w : words) fuzz_check(word_is_terminated(w), "word settings end within their room");
    // Comes after the word checks, so an unterminated setting is reported there first.
    update_own_book();
    return 0;
}
