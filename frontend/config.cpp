#include "frontend/config.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bitbases/egbb.h"
#include "book/book.h"
#include "eval/cache.h"
#include "search/threads.h"
#include "search/timecontrol.h"

int hash_mb = DEFAULT_HASH_MB;
int ecache_mb = DEFAULT_ECACHE_MB;
char gui[SETTING_WORD_SIZE] = "arena";
int search_threads = 1;

constexpr int CONFIG_LINE_SIZE = 256;
constexpr int MAX_EGBB_CACHE_MB = 2047;   // the library takes the size in bytes as a 32-bit int

// A decimal integer filling the whole word, within [low, high].
static bool parse_int(const char *word, int low, int high, int &value) {
    if (!word || !*word) return false;
    errno = 0;
    char *stop = nullptr;
    long v = strtol(word, &stop, 10);
    if (errno != 0 || *stop != '\0' || v < low || v > high) return false;
    value = int(v);
    return true;
}

// The value of a "key value" line: the word after the key, which must start
// the line. Empty when there is none.
static void value_word(const char *line, const char *key, char *out) {
    out[0] = '\0';
    size_t n = strlen(key);
    if (strncmp(line, key, n) != 0 || (line[n] != ' ' && line[n] != '\t')) return;
    sscanf(line + n, "%255s", out);
}

enum SettingKind { WORD, NUMBER };

struct Setting {
    const char *key;
    SettingKind kind;
    char *word;        // WORD settings
    int *number;       // NUMBER settings
    int low, high;     // accepted range of a number
    const char *echo;
    const char *unit;  // how an ignored value is explained
};

// A word setting is copied in with SETTING_WORD_SIZE as its bound.
static_assert(BOOK_SETTING_SIZE == SETTING_WORD_SIZE && EGBB_PATH_SIZE == SETTING_WORD_SIZE,
              "every word setting holds SETTING_WORD_SIZE characters");

static const Setting SETTINGS[] = {
    {"ownbook", WORD, ownbook, nullptr, 0, 0, "ownbook %s\n", nullptr},
    {"mainbook", WORD, mainbook_name, nullptr, 0, 0, "mainbook: %s\n", nullptr},
    {"tourbook", WORD, tourbook_name, nullptr, 0, 0, "tourbook: %s\n", nullptr},
    {"polyglot_book", WORD, polyglot_book_name, nullptr, 0, 0, "polyglot_book: %s\n", nullptr},
    {"polyglot_choice", WORD, polyglot_choice, nullptr, 0, 0, "polyglot_choice: %s\n", nullptr},
    {"hash", NUMBER, nullptr, &hash_mb, 1, MAX_TABLE_MB, "Table hash size %d Mb.\n", "1 to 4095 Mb"},
    {"ecache", NUMBER, nullptr, &ecache_mb, 1, MAX_TABLE_MB, "Eval cache size %d Mb.\n", "1 to 4095 Mb"},
    {"path", WORD, egbb_path, nullptr, 0, 0, "Bitbases path: %s\n", nullptr},
    {"men", NUMBER, nullptr, &egbb_men, 0, 32, "Bitbases men: %d\n", "0 to 32"},
    {"cache_size", NUMBER, nullptr, &egbb_cache_size, 1, MAX_EGBB_CACHE_MB, "Bitbases cache size: %d\n",
     "1 to 2047 Mb"},
    {"time_percentage", NUMBER, nullptr, &time_percentage, 1, 100, "Time Percentage: %d\n", "1 to 100"},
    {"gui", WORD, gui, nullptr, 0, 0, "gui %s\n", nullptr},
    {"threads", NUMBER, nullptr, &search_threads, 1, MAX_THREADS, "Threads: %d\n", "1 to 64"},
};

static void apply_config_line(const char *line) {
    char key[CONFIG_LINE_SIZE];
    if (line[0] == '#') return;
    if (sscanf(line, "%255s", key) != 1) return;
    for (const Setting &s : SETTINGS) {
        if (strcmp(key, s.key) != 0) continue;
        char value[CONFIG_LINE_SIZE];
        value_word(line, s.key, value);
        if (!value[0]) {
            printf("No value for %s in kestrun.ini, line ignored.\n", s.key);
            return;
        }
        if (s.kind == WORD) {
            if (s.word == polyglot_choice && strcmp(value, "weighted") != 0 && strcmp(value, "heaviest") != 0) {
                printf("Invalid polyglot_choice value %s in kestrun.ini (expected weighted or heaviest), keeping %s.\n",
                       value, polyglot_choice);
                return;
            }
            snprintf(s.word, SETTING_WORD_SIZE, "%s", value);
            printf(s.echo, s.word);
        } else {
            int v;
            if (!parse_int(value, s.low, s.high, v)) {
                printf("Invalid %s value %s in kestrun.ini (expected %s), keeping %d.\n", s.key, value, s.unit,
                       *s.number);
                return;
            }
            *s.number = v;
            printf(s.echo, v);
        }
        return;
    }
}

// Only a regular file is read: a directory reads as nothing at all, and a FIFO
// would hold the start-up until some writer came along. The descriptor is
// opened without blocking for that reason, then made blocking again.
static FILE *open_config_file(const char *name) {
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE *file = fdopen(fd, "r");
    if (!file) close(fd);
    return file;
}

// The next line of the file without its line end; false at the end of the
// file. The line's text stops at a NUL byte, and of an overlong line only the
// first CONFIG_LINE_SIZE - 1 characters are kept (too_long is then set), so
// that a long comment can never turn into a setting.
static bool read_config_line(FILE *file, char *line, bool &too_long) {
    int n = 0, c;
    bool any = false, ended = false;
    too_long = false;
    while ((c = fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (c == '\0') ended = true;
        if (ended) continue;
        if (n < CONFIG_LINE_SIZE - 1) line[n++] = char(c);
        else too_long = true;
    }
    while (n > 0 && line[n - 1] == '\r') n--;
    line[n] = '\0';
    return any;
}

void read_config_file(const char *name) {
    FILE *file = open_config_file(name);
    if (!file) {
        printf("Ini file kestrun.ini no found.\n");
        printf("Ownbook: %s\n", ownbook);
        printf("Table hash size: %d Mb.\n", hash_mb);
        printf("Eval cache size: %d Mb.\n", ecache_mb);
        printf("Bitbases path: %s\n", egbb_path);
        printf("Bitbases men: %d\n", egbb_men);
        printf("Bitbases cache size: %d\n", egbb_cache_size);
        printf("Time Percentage: %d\n", time_percentage);
        printf("GUI: %s\n", gui);
        return;
    }
    printf("Ini file kestrun.ini found.\n");
    char line[CONFIG_LINE_SIZE];
    bool too_long;
    while (read_config_line(file, line, too_long)) {
        if (too_long) printf("Line too long in kestrun.ini, only its first 255 characters are read.\n");
        apply_config_line(line);
    }
    fclose(file);
}

void read_config_file() { read_config_file("kestrun.ini"); }

void read_arguments(int argc, char **argv) {
    for (int i = 1; i < argc; i++) {
        if (i + 1 >= argc) break;   // a keyword without its value is ignored
        if (strcmp(argv[i], "hash") == 0) {
            int v;
            if (parse_int(argv[i + 1], 1, MAX_TABLE_MB, v)) hash_mb = v;
            else printf("Invalid hash argument %s (expected 1 to 4095 Mb), keeping %d.\n", argv[i + 1], hash_mb);
            i++;
        } else if (strcmp(argv[i], "ownbook") == 0) {
            snprintf(ownbook, sizeof ownbook, "%s", argv[i + 1]);
            i++;
        }
    }
}


