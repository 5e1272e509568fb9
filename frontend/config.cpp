#include "frontend/config.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "bitbases/egbb.h"
#include "bitbases/syzygy.h"
#include "board/base/file.h"
#include "board/base/number.h"
#include "board/base/text.h"
#include "frontend/commands.h"
#include "book/book.h"
#include "book/load.h"
#include "book/polyglot.h"
#include "eval/cache.h"
#include "search/threads.h"
#include "search/timecontrol.h"

int hash_mb = DEFAULT_HASH_MB;
int ecache_mb = DEFAULT_ECACHE_MB;
char gui[SETTING_WORD_SIZE] = "arena";
int search_threads = 1;
char data_folder[SETTING_WORD_SIZE];   // empty: the working directory

constexpr int CONFIG_LINE_SIZE = FILE_NAME_SIZE + 256;   // a key and a name of any length the system takes
constexpr int MAX_EGBB_CACHE_MB = 2047;   // the library takes the size in bytes as a 32-bit int

// The value of a "key value" line: the word after the key, which must start
// the line. Empty when there is none.
static void value_word(const char *line, const char *key, char *out) {
    out[0] = '\0';
    size_t n = strlen(key);
    if (strncmp(line, key, n) != 0 || (line[n] != ' ' && line[n] != '\t')) return;
    read_word(line + n, out, CONFIG_LINE_SIZE);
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
static_assert(BOOK_SETTING_SIZE == SETTING_WORD_SIZE && EGBB_PATH_SIZE == SETTING_WORD_SIZE &&
                  SYZYGY_LIBRARY_SIZE == SETTING_WORD_SIZE && SYZYGY_PATH_SIZE >= SETTING_WORD_SIZE,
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
    {"syzygy_path", WORD, syzygy_path, nullptr, 0, 0, "Syzygy path: %s\n", nullptr},
    {"syzygy_library", WORD, syzygy_library, nullptr, 0, 0, "Syzygy library file: %s\n", nullptr},
};

// syzygy_path: checked and taken as it is read (frontend/config.cpp, below).
static void set_syzygy_path_line(const char *value);

static void apply_config_line(const char *line) {
    char key[CONFIG_LINE_SIZE];
    if (line[0] == '#') return;
    if (!read_word(line, key, sizeof key)) return;
    for (const Setting &s : SETTINGS) {
        if (strcmp(key, s.key) != 0) continue;
        char value[CONFIG_LINE_SIZE];
        value_word(line, s.key, value);
        if (!value[0]) {
            printf("No value for %s in kestrun.ini, line ignored.\n", s.key);
            return;
        }
        if (s.word == syzygy_path) {
            set_syzygy_path_line(value);
            return;
        }
        if (s.kind == WORD) {
            if (s.word == polyglot_choice && strcmp(value, "weighted") != 0 && strcmp(value, "heaviest") != 0) {
                printf("Invalid polyglot_choice value %s in kestrun.ini (expected weighted or heaviest), keeping %s.\n",
                       value, polyglot_choice);
                return;
            }
            // a name cut short would be another file's
            if (strlen(value) >= size_t(SETTING_WORD_SIZE)) {
                printf("Value of %s in kestrun.ini longer than %d characters, line ignored.\n", s.key,
                       SETTING_WORD_SIZE - 1);
                return;
            }
            snprintf(s.word, SETTING_WORD_SIZE, "%s", value);
            printf(s.echo, one_line_text(s.word).c_str());
        } else {
            int v;
            if (!read_int_in(value, s.low, s.high, v)) {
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

static void read_config_lines(const char *name);

// The next line of the file without its line end; false at the end of the
// file. The line's text stops at a NUL byte. Of an overlong line only the
// first CONFIG_LINE_SIZE - 1 characters are kept, and too_long is set: the
// caller leaves it out, since a name cut short would be another file's.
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

char config_file_used[SETTING_WORD_SIZE];

namespace {

// The settings that name files or folders, read from the data folder when
// they are relative.
char *const PATH_SETTINGS[] = {mainbook_name, tourbook_name, polyglot_book_name, egbb_path};

// Whether a folder is the working directory itself.
bool is_working_directory(const char *folder) {
    struct stat a, b;
    return stat(folder, &a) == 0 && stat(".", &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder part of a file name with its separator ("dir/" of "dir/x"),
// empty for a bare name.
void folder_of(const char *name, char *out, size_t size) {
    const char *slash = strrchr(name, '/');
    size_t n = slash ? size_t(slash - name + 1) : 0;
    if (n >= size) n = 0;
    memcpy(out, name, n);
    out[n] = '\0';
}

// A relative name becomes one read from `folder` ("./" in front of the name is
// dropped); an absolute or empty one stays. A name that would not fit stays too.
void anchor(char *name, const char *folder) {
    if (!folder[0] || !name[0] || name[0] == '/') return;
    const char *rest = strncmp(name, "./", 2) == 0 ? name + 2 : name;
    char joined[SETTING_WORD_SIZE];
    int n = snprintf(joined, sizeof joined, "%s%s", folder, rest);
    if (n < 0 || n >= int(sizeof joined)) {
        printf("The name %s%s is too long; reading %s from the working directory.\n", one_line_text(folder).c_str(),
               one_line_text(rest).c_str(), one_line_text(name).c_str());
        return;
    }
    memcpy(name, joined, size_t(n) + 1);
}

// The folder as a name ending in a separator, absolute when it can be made
// so; false when it does not fit.
bool folder_name(const char *folder, char *out, size_t size) {
    char resolved[PATH_MAX];
    const char *name = realpath(folder, resolved) ? resolved : folder;
    size_t n = strlen(name);
    bool slash = n > 0 && name[n - 1] == '/';
    int w = snprintf(out, size, "%s%s", name, slash ? "" : "/");
    return w > 0 && w < int(size);
}

// Where the program itself lives, with a separator; empty when unknown.
void program_folder(char *out, size_t size) {
    out[0] = '\0';
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return;
    exe[n] = '\0';
    folder_of(exe, out, size);
}

// The folders beside the program that may hold its data: PREFIX/share/kestrun/
// for an installed PREFIX/bin/kestrun, and for a build tree TOP/build/KIND/
// the run directory that scripts/prepare-rundir.sh lays out beside it
// (TOP/run for the release build, TOP/run-KIND for the others).
int folders_beside_program(char out[][PATH_MAX]) {
    char bin[PATH_MAX];
    program_folder(bin, sizeof bin);
    if (!bin[0]) return 0;
    int count = 0;
    if (snprintf(out[count], PATH_MAX, "%s../share/kestrun/", bin) < PATH_MAX) count++;
    // bin is ".../TOP/build/KIND/"
    size_t n = strlen(bin);
    if (n < 2) return count;
    bin[n - 1] = '\0';
    char *kind = strrchr(bin, '/');
    if (!kind) return count;
    *kind++ = '\0';
    char *build = strrchr(bin, '/');
    if (!build || strcmp(build + 1, "build") != 0) return count;
    *build = '\0';
    const int written = strcmp(kind, "release") == 0 ? snprintf(out[count], PATH_MAX, "%s/run/", bin)
                                                     : snprintf(out[count], PATH_MAX, "%s/run-%s/", bin, kind);
    if (written < PATH_MAX) count++;   // a name the system cannot open anyway is not looked at
    return count;
}

// Makes folder the data folder (empty: the working directory). False, with a
// line saying so, when its name is too long to be held, and the working
// directory is the data folder then.
bool use_data_folder(const char *folder) {
    bool used = true;
    if (!folder[0] || is_working_directory(folder)) {
        data_folder[0] = '\0';
    } else if (!folder_name(folder, data_folder, sizeof data_folder)) {
        printf("Data folder %s not used: its name is longer than %d characters.\n", one_line_text(folder).c_str(),
               int(sizeof data_folder) - 2);
        data_folder[0] = '\0';
        used = false;
    }
    snprintf(random_tables_folder, sizeof random_tables_folder, "%s", data_folder);
    return used;
}

}  // namespace

// syzygy_path: one folder or several separated by ':', each read from the
// folder of kestrun.ini when relative, and taken only when every one of them
// is a folder fit to hold tables (a driver loads them when it starts).
static void set_syzygy_path_line(const char *value) {
    char anchored[SYZYGY_PATH_SIZE];
    size_t n = 0;
    bool fits = true;
    for (const char *folder = value; fits; folder += strcspn(folder, ":") + 1) {
        const size_t length = strcspn(folder, ":");
        char name[SETTING_WORD_SIZE];
        snprintf(name, sizeof name, "%.*s", int(length), folder);
        anchor(name, data_folder);   // an empty name stays empty, for the check to refuse
        const int w = snprintf(anchored + n, sizeof anchored - n, "%s%s", n || folder != value ? ":" : "", name);
        fits = w >= 0 && size_t(w) < sizeof anchored - n;
        if (fits) n += size_t(w);
        if (!folder[length]) break;
    }
    char folders[SYZYGY_PATH_SIZE], reason[REASON_SIZE] = "name too long";
    if (!fits || !check_syzygy_path(anchored, folders, sizeof folders, reason)) {
        printf("Invalid syzygy_path value %s in kestrun.ini (%s), keeping %s.\n", value, reason,
               syzygy_path[0] ? syzygy_path : "none");
        return;
    }
    snprintf(syzygy_path, sizeof syzygy_path, "%s", folders);
    printf("Syzygy path: %s\n", syzygy_path);
}

void choose_data_folder(int argc, char **argv) {
    data_folder[0] = '\0';
    const char *named = nullptr;
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], "datadir") == 0) named = argv[++i];
    if (named) {
        if (file_kind(named) != FILE_FOLDER)
            printf("Data folder %s is no folder; looking for kestrun.ini as without it.\n", one_line_text(named).c_str());
        else if (use_data_folder(named))
            return;
    }
    if (file_kind("kestrun.ini") == FILE_REGULAR) return;
    char beside[2][PATH_MAX];
    int count = folders_beside_program(beside);
    for (int i = 0; i < count; i++) {
        char ini[PATH_MAX + 16];
        const int n = snprintf(ini, sizeof ini, "%skestrun.ini", beside[i]);
        if (n < 0 || size_t(n) >= sizeof ini || file_kind(ini) != FILE_REGULAR) continue;
        if (use_data_folder(beside[i])) return;
    }
}

void read_config_file(const char *name) {
    char folder[SETTING_WORD_SIZE];
    folder_of(name, folder, sizeof folder);
    use_data_folder(folder);
    config_file_used[0] = '\0';
    read_config_lines(name);
    for (char *setting : PATH_SETTINGS) anchor(setting, data_folder);
    // a bitbase folder given relative to another folder is shown as itself
    char resolved[SETTING_WORD_SIZE];
    if (data_folder[0] && file_kind(egbb_path) == FILE_FOLDER && folder_name(egbb_path, resolved, sizeof resolved))
        memcpy(egbb_path, resolved, sizeof resolved);
}

static void read_config_lines(const char *name) {
    FILE *file = open_regular_file(name);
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
    snprintf(config_file_used, sizeof config_file_used, "%s", name);
    char line[CONFIG_LINE_SIZE];
    bool too_long;
    while (read_config_line(file, line, too_long)) {
        if (too_long) printf("Line longer than %d characters in kestrun.ini, line ignored.\n", CONFIG_LINE_SIZE - 1);
        else apply_config_line(line);
    }
    fclose(file);
}

void read_config_file() {
    char name[SETTING_WORD_SIZE + 16];
    snprintf(name, sizeof name, "%skestrun.ini", data_folder);
    read_config_file(name);
}

void read_arguments(int argc, char **argv) {
    for (int i = 1; i < argc; i++) {
        if (i + 1 >= argc) break;   // a keyword without its value is ignored
        if (strcmp(argv[i], "hash") == 0) {
            int v;
            if (read_int_in(argv[i + 1], 1, MAX_TABLE_MB, v)) hash_mb = v;
            else printf("Invalid hash argument %s (expected 1 to 4095 Mb), keeping %d.\n", argv[i + 1], hash_mb);
            i++;
        } else if (strcmp(argv[i], "ownbook") == 0) {
            snprintf(ownbook, sizeof ownbook, "%s", argv[i + 1]);
            i++;
        } else if (strcmp(argv[i], "datadir") == 0) {
            i++;   // read before the configuration file (choose_data_folder)
        }
    }
}



// A name as the user can find it from anywhere: relative ones are given
// with the working directory in front.
static void add_absolute(std::string &out, const char *name) {
    if (name[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) {
            out += cwd;
            out += '/';
        }
        if (strncmp(name, "./", 2) == 0) name += 2;
    }
    out += name;
}

std::string files_in_use() {
    std::string text = "Files in use: kestrun.ini ";
    if (config_file_used[0]) add_absolute(text, config_file_used);
    else text += "none";
    text += "; books ";
    if (!own_book) {
        text += "off";
    } else {
        int books = 0;
        const char *names[] = {book_loaded ? mainbook_name : nullptr, book_loaded && tour_book ? tourbook_name : nullptr,
                               polyglot_book.entries ? polyglot_book_name : nullptr};
        for (const char *name : names) {
            if (!name) continue;
            if (books++) text += ", ";
            add_absolute(text, name);
        }
        if (!books) text += "none";
    }
    text += "; bitbases ";
    if (bitbases_available) {
        add_absolute(text, egbb_path);
        if (egbb_tables_path[0]) {
            text += " (tables ";
            add_absolute(text, egbb_tables_path);
            text += ")";
        }
    } else {
        text += "none";
    }
    return text + syzygy_files_in_use();
}
