/*
 * Turns option text from a UCI or xboard GUI into engine settings, and shares a memory limit out
 * among the engine's tables. find_option picks a row of ENGINE_OPTIONS; apply_option checks the
 * value by the row's type and calls the row's setter, which returns false and leaves a reason when
 * it has something to report. Memory and threads are tied together: the split depends on the
 * thread count, so change_threads runs set_memory again when a limit is in force.
 */
#include "frontend/options.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "bitbases/egbb.h"
#include "bitbases/syzygy.h"
#include "board/base/file.h"
#include "board/base/number.h"
#include "board/base/units.h"
#include "board/variant.h"
#include "book/book.h"
#include "book/polyglot.h"
#include "eval/cache.h"
#include "frontend/config.h"
#include "frontend/game.h"
#include "search/root.h"
#include "search/strength.h"
#include "search/threads.h"
#include "search/tt.h"

int move_overhead_ms = DEFAULT_MOVE_OVERHEAD_MS;
// Zero until set_memory accepts a total; from then on a change of the thread count divides this
// total anew.
int memory_limit_mb;
int multi_pv = 1;

int uci_ponder;         // Ponder
int uci_chess960;       // UCI_Chess960
int uci_analyse_mode;   // UCI_AnalyseMode
// Goes up at each set_chess960 call, even when the value stays the same, so a reader that
// remembers an earlier count can tell that the option was set again.
int chess960_changes;

namespace {

constexpr int ECHO_LIMIT = 64;   // characters of a GUI's word repeated in a message


// ---- the settings' setters ----

int current_hash() { return hash_mb; }
// Asks the search for its running count instead of reading search_threads, since fewer threads may
// have started than were asked for.
int current_threads() { return search_thread_count(); }
int current_own_book() { return own_book; }
int current_rebel_book() { return rebel_book; }
int current_move_overhead() { return move_overhead_ms; }
const char *current_book_file() { return polyglot_book_name; }
const char *current_tables_folder() { return bitbase_tables_folder(); }

// hash_mb changes only after tt_resize succeeds, so on failure the message and the option's
// current value still name the old size. memory_limit_mb is left alone: under a limit, a later
// change of the thread count replaces this size with the limit's share.
bool set_hash(int mb, const char *, char *reason) {
    if (tt_resize(mb)) {
        hash_mb = mb;
        return true;
    }
    set_reason(reason, "not enough memory; keeping %d", hash_mb);
    return false;
}

bool clear_hash(int, const char *, char *) {
    clear_tables();
    return true;
}

bool set_threads(int n, const char *, char *reason) { return change_threads(n, reason); }

// The word is stored before update_own_book runs, and the books are freed and loaded last, so the
// reload works under the new setting.
bool set_own_book(int on, const char *, char *) {
    snprintf(ownbook, sizeof ownbook, "%s", on ? "on" : "off");
    update_own_book();
    free_own_books();
    load_own_books();
    return true;
}

bool set_rebel_book(int on, const char *, char *) {
    rebel_book = on;
    free_own_books();
    load_own_books();
    return true;
}

// A Polyglot book is taken only when it can be read (with the own book off,
// only when it is a file at all); otherwise the book in use stays.
bool set_book_file(int, const char *name, char *reason) {
    // The bound leaves room for the terminating zero: the longest name taken has SETTING_WORD_SIZE
    // - 1 characters.
    if (name[0] && strlen(name) >= SETTING_WORD_SIZE) {
        set_reason(reason, "name too long; keeping %s", polyglot_book_name);
        return false;
    }
    // An empty name means no book. It counts as a regular file here, so it passes the test below,
    // skips the trial read and clears polyglot_book_name.
    FileKind kind = name[0] ? file_kind(name) : FILE_REGULAR;
    if (kind == FILE_FOLDER || kind == FILE_OTHER) {
        set_reason(reason, "%s; keeping %s", polyglot_outcome_text(POLYGLOT_NOT_A_FILE),
                   polyglot_book_name[0] ? polyglot_book_name : "none");
        return false;
    }
    if (own_book && name[0]) {
        // A trial read into a local book, freed again at once: it shows that the file loads before
        // the name in use is overwritten.
        PolyglotBook book = {};
        int outcome = read_polyglot_file(name, book);
        if (outcome != POLYGLOT_LOADED) {
            set_reason(reason, "%s; keeping %s", polyglot_outcome_text(outcome),
                       polyglot_book_name[0] ? polyglot_book_name : "none");
            return false;
        }
        free_polyglot_book(book);
    }
    snprintf(polyglot_book_name, sizeof polyglot_book_name, "%s", name);
    reload_polyglot_book();
    return true;
}

bool set_move_overhead(int ms, const char *, char *) {
    move_overhead_ms = ms;
    return true;
}

bool set_tables(int, const char *folder, char *reason) { return set_tables_folder(folder, reason); }

// The Syzygy tables: the folders (<empty> for none, as UCI writes it, and so
// also in xboard's dialog), and how the search uses them.
const char *current_syzygy_path() { return syzygy_path[0] ? syzygy_path : UCI_EMPTY_TEXT; }

// apply_option hands over UCI's empty word as an empty string with the flag 1. This setter turns
// it back into the word, so set_syzygy_path gets the same text as from xboard, whose value
// apply_option passes on unchanged.
bool set_syzygy_folders(int empty_word, const char *folders, char *reason) {
    return set_syzygy_path(empty_word ? UCI_EMPTY_TEXT : folders, reason);
}

int current_multi_pv() { return multi_pv; }

bool set_multi_pv(int lines, const char *, char *) {
    multi_pv = lines;
    return true;
}

// A setting that is a plain number the table has checked: read and set as it is.
template <int &setting> int current_number() { return setting; }
// The global is a template argument, so each setting gets a function of its own with the plain
// signature the table's rows need. It only stores the value; a setting whose change must set off
// other work needs a written setter, as set_chess960 does for the variant.
template <int &setting> bool set_number(int value, const char *, char *) {
    setting = value;
    return true;
}

bool set_chess960(int on, const char *, char *) {
    uci_chess960 = on;
    set_variant(on ? VARIANT_FISCHERANDOM : VARIANT_NORMAL);
    chess960_changes++;
    return true;
}

}  // namespace

// Rows in the order UCI lists them; xboard announces those offered to it in
// the same order. Hash and Threads have xboard commands of their own (memory,
// cores), as have pondering (hard, easy) and the variant.
const EngineOption ENGINE_OPTIONS[] = {
    {"Hash", OPTION_SPIN, IN_UCI, 1, MAX_TABLE_MB, "megabytes", current_hash, nullptr, set_hash},
    {"Clear Hash", OPTION_BUTTON, IN_BOTH, 0, 0, nullptr, nullptr, nullptr, clear_hash},
    {"Threads", OPTION_SPIN, IN_UCI, 1, MAX_THREADS, nullptr, current_threads, nullptr, set_threads},
    {"OwnBook", OPTION_CHECK, IN_BOTH, 0, 1, nullptr, current_own_book, nullptr, set_own_book},
    {"Ponder", OPTION_CHECK, IN_UCI, 0, 1, nullptr, current_number<uci_ponder>, nullptr, set_number<uci_ponder>},
    {"UCI_Chess960", OPTION_CHECK, IN_UCI, 0, 1, nullptr, current_number<uci_chess960>, nullptr, set_chess960},
    {"Move Overhead", OPTION_SPIN, IN_BOTH, 0, MAX_MOVE_OVERHEAD_MS, "milliseconds", current_move_overhead, nullptr,
     set_move_overhead},
    {"BookFile", OPTION_FILE, IN_BOTH, 0, 0, nullptr, nullptr, current_book_file, set_book_file},
    {"Rebel Book", OPTION_CHECK, IN_BOTH, 0, 1, nullptr, current_rebel_book, nullptr, set_rebel_book},
    {"GaviotaTbPath", OPTION_FOLDER, IN_BOTH, 0, 0, nullptr, nullptr, current_tables_folder, set_tables},
    {"MultiPV", OPTION_SPIN, IN_BOTH, 1, MAX_MULTI_PV, nullptr, current_multi_pv, nullptr, set_multi_pv},
    {"UCI_AnalyseMode", OPTION_CHECK, IN_UCI, 0, 1, nullptr, current_number<uci_analyse_mode>, nullptr,
     set_number<uci_analyse_mode>},
    {"UCI_LimitStrength", OPTION_CHECK, IN_BOTH, 0, 1, nullptr, current_number<limit_strength>, nullptr,
     set_number<limit_strength>},
    {"UCI_Elo", OPTION_SPIN, IN_BOTH, ELO_MIN, ELO_MAX, nullptr, current_number<strength_elo>, nullptr,
     set_number<strength_elo>},
    {"Skill Level", OPTION_SPIN, IN_BOTH, 0, SKILL_MAX, nullptr, current_number<skill_level>, nullptr,
     set_number<skill_level>},
    {"Random Seed", OPTION_SPIN, IN_BOTH, 0, SEED_MAX, nullptr, current_number<strength_seed>, nullptr,
     set_number<strength_seed>},
    {"SyzygyPath", OPTION_FOLDER, IN_BOTH, 0, 0, nullptr, nullptr, current_syzygy_path, set_syzygy_folders},
    {"SyzygyProbeDepth", OPTION_SPIN, IN_BOTH, SYZYGY_MIN_PROBE_DEPTH, SYZYGY_MAX_PROBE_DEPTH, "plies",
     current_number<syzygy_probe_depth>, nullptr, set_number<syzygy_probe_depth>},
    {"Syzygy50MoveRule", OPTION_CHECK, IN_BOTH, 0, 1, nullptr, current_number<syzygy_50_move_rule>, nullptr,
     set_number<syzygy_50_move_rule>},
    {"SyzygyProbeLimit", OPTION_SPIN, IN_BOTH, 0, SYZYGY_MAX_MEN, "men", current_number<syzygy_probe_limit>, nullptr,
     set_number<syzygy_probe_limit>},
};
const int ENGINE_OPTION_COUNT = int(sizeof ENGINE_OPTIONS / sizeof ENGINE_OPTIONS[0]);

// Ignores case, and skips rows not offered to the given protocol: asking for "hash" finds the row
// under IN_UCI but gives null under xboard, which has the memory command instead.
const EngineOption *find_option(const char *name, unsigned protocol) {
    for (const EngineOption &o : ENGINE_OPTIONS)
        if ((o.protocols & protocol) && strcasecmp(name, o.name) == 0) return &o;
    return nullptr;
}

const char *echo_word(const char *word) {
    // Holds 64 characters, three dots and the terminating zero. The buffer is shared by all calls,
    // so a second long word overwrites the first: print or copy one result before asking for the
    // next. A word of up to 64 characters comes back as the caller's own pointer.
    static char text[ECHO_LIMIT + 4];
    if (strlen(word) <= size_t(ECHO_LIMIT)) return word;
    memcpy(text, word, ECHO_LIMIT);
    strcpy(text + ECHO_LIMIT, "...");
    return text;
}

// reason must be a writable buffer, since it is emptied even when the option is then accepted. The
// setters do no range or spelling checks on numbers and switches, so a caller that skips this
// function must check them itself.
bool apply_option(const EngineOption &o, const char *value, unsigned protocol, char *reason) {
    reason[0] = '\0';
    switch (o.type) {
    case OPTION_SPIN: {
        int64_t v;
        // Leading blanks are skipped before the number is read. The refusal message calls
        // o.current(), so every spin row needs a current-number function; for Hash at 32 it ends
        // in "megabytes; keeping 32".
        if (!read_integer_in(value + strspn(value, " \t"), o.min, o.max, v)) {
            set_reason(reason, "expected %d to %d%s%s; keeping %d", o.min, o.max, o.unit ? " " : "",
                       o.unit ? o.unit : "", o.current());
            return false;
        }
        return o.set(int(v), "", reason);
    }
    case OPTION_CHECK: {
        // Each protocol has its own spelling: UCI's true and false in any case, xboard's 1 and 0
        // exactly. A UCI "1" is refused, as is an xboard "true".
        const bool uci = protocol == IN_UCI;
        int on;
        if (uci && strcasecmp(value, "true") == 0) on = 1;
        else if (uci && strcasecmp(value, "false") == 0) on = 0;
        else if (!uci && strcmp(value, "1") == 0) on = 1;
        else if (!uci && strcmp(value, "0") == 0) on = 0;
        else {
            set_reason(reason, uci ? "expected true or false" : "expected 1 or 0");
            return false;
        }
        return o.set(on, "", reason);
    }
    case OPTION_STRING:
    case OPTION_FILE:
    case OPTION_FOLDER: {
        // Only UCI's empty word is translated here. The flag tells a setter that the empty name
        // came from that word; set_syzygy_folders uses it, while the book and tables setters look
        // at the name alone.
        const bool empty_word = protocol == IN_UCI && strcmp(value, UCI_EMPTY_TEXT) == 0;
        return o.set(empty_word ? 1 : 0, empty_word ? "" : value, reason);
    }
    case OPTION_BUTTON:
        return o.set(0, "", reason);
    }
    return false;
}

// ---- memory ----

// The evaluation caches get a sixteenth of the memory between them, the
// bitbase library's cache an eighth, and the transposition table the rest
// (within the largest table the engine counts entries for), after the pawn
// table every thread has beside its cache. The engine's tables are made of
// whole large pages, so their shares are counted in those.
static int whole_pages_mb(long mb) { return int(mb / LARGE_PAGE_MB * LARGE_PAGE_MB); }

// For 1024 megabytes and 4 threads, each evaluation cache gets 1024 / 16 / 4 = 16 before rounding
// to large pages, and the bitbase cache gets 128. The hash share is what remains after these and
// the four pawn tables.
MemorySplit split_memory(int total_mb, int threads) {
    if (threads < 1) threads = 1;
    MemorySplit split;
    split.ecache_mb = whole_pages_mb(total_mb / 16 / threads);
    // Many threads or a small total can round the share down to zero, so each thread gets at least
    // one large page. This can take the caches past their sixteenth, at the cost of the hash
    // table.
    if (split.ecache_mb < LARGE_PAGE_MB) split.ecache_mb = LARGE_PAGE_MB;
    split.bitbase_cache_mb = total_mb / 8;
    if (split.bitbase_cache_mb < 1) split.bitbase_cache_mb = 1;
    long rest = long(total_mb) - split.bitbase_cache_mb - long(split.ecache_mb + PAWN_TABLE_MB) * threads;
    if (rest > MAX_TABLE_MB) rest = MAX_TABLE_MB;
    // The minimum shares can use up more than the total. A rest of zero or less is passed on as it
    // is, and one smaller than a large page rounds to zero, so the caller must treat any hash_mb
    // below 1 as too little memory.
    split.hash_mb = rest > 0 ? whole_pages_mb(rest) : int(rest);
    return split;
}

// Physical memory in megabytes, or INT_MAX when the system does not say.
static long machine_megabytes() {
    long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return INT_MAX;
    // Divides by the pages in a megabyte rather than multiplying pages by their size, which could
    // overflow a 32-bit long. With 4096-byte pages and 1048576 bytes to the megabyte, that is 256
    // pages.
    return long(pages / (BYTES_PER_MEGABYTE / page_size));
}

bool set_memory(int total_mb, char *reason) {
    const long machine = machine_megabytes();
    const int threads = search_thread_count();
    // Without a limit in force, the figure named in messages is the sum of the parts: a 32
    // megabyte hash and one thread's 4 megabyte cache give 36 plus the bitbase cache.
    const int keeping = memory_limit_mb ? memory_limit_mb : hash_mb + ecache_mb * threads + egbb_cache_size;
    if (total_mb < MIN_MEMORY_MB || total_mb > machine) {
        set_reason(reason, "expected %d to %ld megabytes; keeping %d", MIN_MEMORY_MB, machine, keeping);
        return false;
    }
    MemorySplit split = split_memory(total_mb, threads);
    if (split.hash_mb < 1) {
        set_reason(reason, "too little for %d threads; keeping %d", threads, keeping);
        return false;
    }
    // xboard repeats memory before every game: tables of the right sizes stay
    if (split.hash_mb == hash_mb && split.ecache_mb == ecache_mb && split.bitbase_cache_mb == egbb_cache_size) {
        // Another total can round to the same shares, so the new limit is remembered although no
        // table is touched.
        memory_limit_mb = total_mb;
        return true;
    }
    const int old_hash = hash_mb;
    if (!tt_resize(split.hash_mb)) {
        set_reason(reason, "not enough memory; keeping %d", keeping);
        return false;
    }
    // The hash table already has its new size here, so a failure must bring back the old one.
    // hash_mb and ecache_mb are assigned only once both resizes have succeeded, and until then
    // they describe the earlier tables.
    if (!ecache_resize(split.ecache_mb)) {
        tt_resize(old_hash);
        set_reason(reason, "not enough memory; keeping %d", keeping);
        return false;
    }
    hash_mb = split.hash_mb;
    ecache_mb = split.ecache_mb;
    // The size has to be set before the restart, so that the bitbases start again with the new
    // cache.
    set_bitbase_cache_mb(split.bitbase_cache_mb);
    restart_bitbases();
    memory_limit_mb = total_mb;
    return true;
}

// Out-of-range counts are brought to the nearest bound instead of being refused.
bool change_threads(int threads, char *reason) {
    if (threads < 1) threads = 1;
    if (threads > MAX_THREADS) threads = MAX_THREADS;
    const int old = search_thread_count();
    if (!set_search_threads(threads)) {
        set_reason(reason, "not enough memory; keeping %d", old);
        return false;
    }
    // the system may start fewer threads than asked for: those that started search
    const int asked = threads;
    threads = search_thread_count();
    // set_memory reads the running thread count, so it must come after set_search_threads. Under a
    // 1024 megabyte limit, going from 1 to 4 threads cuts each evaluation cache's share from 64 to
    // 16 before rounding. If the split fails, the old count returns and the message below replaces
    // the one set_memory wrote.
    if (memory_limit_mb && threads != old && !set_memory(memory_limit_mb, reason)) {
        set_search_threads(old);
        set_reason(reason, "too little memory (%d megabytes) for %d threads; keeping %d", memory_limit_mb, threads,
                   old);
        return false;
    }
    // False here does not mean that nothing changed: the threads that started stay in use. If 6 of
    // 8 start, the caller gets a message saying so and the search runs with 6.
    if (threads < asked) {
        set_reason(reason, "only %d of %d threads could be started; searching with %d", threads, asked, threads);
        return false;
    }
    return true;
}

// ---- the tables folder ----

bool set_tables_folder(const char *folder, char *reason) {
    const char *in_use = bitbase_tables_folder();
    // Handling the empty name first also keeps folder[n - 1] below within the string.
    if (!folder[0]) {
        // back to the bitbase folder itself
        egbb_tables_path[0] = '\0';
        restart_bitbases();
        return true;
    }
    char name[SETTING_WORD_SIZE];
    size_t n = strlen(folder);
    bool slash = folder[n - 1] == '/';
    // Counts the terminating zero and the separator that may be added: "/tb" needs 3 + 1 + 1 = 5
    // bytes, "/tb/" also 5. The library's bound in the next test is in characters, so the zero is
    // not counted there.
    if (n + 1 + (slash ? 0 : 1) > sizeof name) {
        set_reason(reason, "name too long; keeping %s", in_use);
        return false;
    }
    if (n + (slash ? 0 : 1) > size_t(BITBASE_TABLES_FOLDER_MAX)) {
        set_reason(reason, "name longer than the bitbase library takes (%d characters); keeping %s",
                   BITBASE_TABLES_FOLDER_MAX, in_use);
        return false;
    }
    FileKind kind = file_kind(folder);
    if (kind != FILE_FOLDER) {
        set_reason(reason, "%s; keeping %s", kind == FILE_MISSING ? "no such folder" : "not a folder", in_use);
        return false;
    }
    snprintf(name, sizeof name, "%s%s", folder, slash ? "" : "/");

    char library[SETTING_WORD_SIZE + 16];
    snprintf(library, sizeof library, "%segbbso.so", name);
    if (file_kind(library) == FILE_REGULAR) {
        // the folder has a library of its own: it becomes the bitbase folder
        char old_path[SETTING_WORD_SIZE], old_tables[SETTING_WORD_SIZE];
        // Both paths are copied because they are overwritten for the trial load. If the library
        // does not load, they are put back, and the old library is loaded again only if one was
        // loaded before.
        snprintf(old_path, sizeof old_path, "%s", egbb_path);
        snprintf(old_tables, sizeof old_tables, "%s", egbb_tables_path);
        const bool had_library = bitbases_available;
        unload_bitbases();
        snprintf(egbb_path, SETTING_WORD_SIZE, "%s", name);
        egbb_tables_path[0] = '\0';
        load_bitbases();
        if (bitbases_available) return true;
        snprintf(egbb_path, SETTING_WORD_SIZE, "%s", old_path);
        snprintf(egbb_tables_path, SETTING_WORD_SIZE, "%s", old_tables);
        if (had_library) load_bitbases();
        // The folder is asked for again, since the paths were rewritten and restored after in_use
        // was fetched.
        set_reason(reason, "%s is no bitbase library; keeping %s", library, bitbase_tables_folder());
        return false;
    }
    // A folder without a library of its own changes only where the tables are read; egbb_path
    // stays. A loaded library is restarted to take up the new folder, otherwise loading is tried
    // now. The folder stays set and the result is true whether or not a library loads.
    snprintf(egbb_tables_path, SETTING_WORD_SIZE, "%s", name);
    if (bitbases_available) restart_bitbases();
    else load_bitbases();
    return true;
}
