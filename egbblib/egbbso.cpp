// egbbso.so: the engine's bitbase library, answering from the Gaviota endgame
// tablebases (distance to mate). The engine opens it at run time and calls the
// two entry points below; nothing here may write on standard output, which
// belongs to the GUI.
#include <gtb-probe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "bitbases/scores.h"
#include "board/base/file.h"
#include "egbblib/table_check.h"

namespace {

constexpr int MAX_PIECES = 3;          // men besides the kings in one probe
constexpr int WDL_CACHE_SHARE = 16;    // of 128: the engine asks distances, win/draw/loss gets little
constexpr int MIN_CACHE_BYTES = 1 << 20;
constexpr int SQUARES = 64;

#ifndef GAVIOTA_TABLE_DIR
#define GAVIOTA_TABLE_DIR "/usr/share/gaviotatb/gtb4"
#endif
constexpr const char *SYSTEM_TABLES = GAVIOTA_TABLE_DIR;   // where Debian puts the 3-men tables

// The caller's piece codes: White queen 2, rook 3, bishop 4, knight 5, pawn 6;
// Black the same plus 6. Code 0 is an empty slot; the rest are not pieces.
constexpr int CODE_COUNT = 13;
constexpr unsigned char GAVIOTA_PIECE[CODE_COUNT] = {
    tb_NOPIECE, tb_NOPIECE,                                    // 0: empty slot, 1: unused
    tb_QUEEN,   tb_ROOK,    tb_BISHOP, tb_KNIGHT, tb_PAWN,     // 2..6 White
    tb_NOPIECE,                                                // 7: unused
    tb_QUEEN,   tb_ROOK,    tb_BISHOP, tb_KNIGHT, tb_PAWN,     // 8..12 Black
};
constexpr int FIRST_BLACK_CODE = 8;

const char **table_paths;   // the folders handed to the probing code, kept while it runs
unsigned tables_found;      // tb_availability(): bit 0 some 3-men table, bit 2 some 4-men, bit 4 some 5-men

// Whether any table with this many men (kings included) was found: the search
// asks often about 4- and 5-men positions that a 3-men set cannot know.
bool some_table_for(int men) { return men >= 3 && (tables_found >> (2 * (men - 3))) & 1u; }

bool on_board(int sq) { return sq >= 0 && sq < SQUARES; }
bool on_last_ranks(int sq) { return sq < 8 || sq >= 56; }

// ---- the tables the probing code may open ----

// The probing code opens its tables with fopen, and the link hands every such
// call to table_fopen (-Wl,--wrap=fopen): a table is checked before the
// reader sees it, and a damaged one is left out as if it were missing. The
// verdict on a damaged file is kept while the file stays as it is, since the
// reader asks again at every probe of its endgame.
constexpr char TABLE_EXTENSION[] = ".gtb.cp4";   // the tables of tb_CP4
constexpr int MAX_ENDGAME_NAME = 8;

struct LeftOut {
    std::string name;
    std::string reason;
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    bool reported;
};

std::mutex left_out_lock;
std::vector<LeftOut> left_out;   // damaged tables, in the order they were met
std::string report_text;         // what egbb_damaged_tables last handed out

bool same_file(const LeftOut &t, const struct stat &st) {
    return t.device == st.st_dev && t.inode == st.st_ino && t.size == st.st_size &&
           t.modified.tv_sec == st.st_mtim.tv_sec && t.modified.tv_nsec == st.st_mtim.tv_nsec;
}

// The endgame a table's file name names ("kqkr" of ".../kqkr.gtb.cp4"), or false.
bool table_endgame(const char *name, char *endgame) {
    const char *base = strrchr(name, '/');
    base = base ? base + 1 : name;
    const size_t n = strlen(base), extension = sizeof TABLE_EXTENSION - 1;
    if (n <= extension || n - extension > MAX_ENDGAME_NAME || strcmp(base + n - extension, TABLE_EXTENSION) != 0)
        return false;
    memcpy(endgame, base, n - extension);
    endgame[n - extension] = '\0';
    return true;
}

void leave_out(const char *name, const char *reason, const struct stat &st) {
    for (LeftOut &t : left_out)
        if (t.name == name) {
            t = LeftOut{name, reason, st.st_dev, st.st_ino, st.st_size, st.st_mtim, t.reported && t.reason == reason};
            return;
        }
    left_out.push_back(LeftOut{name, reason, st.st_dev, st.st_ino, st.st_size, st.st_mtim, false});
}

FILE *open_table(const char *name, const char *mode, const char *endgame) {
    std::lock_guard<std::mutex> hold(left_out_lock);
    struct stat st;
    if (stat(name, &st) != 0) return nullptr;   // no such table: the usual case, and quick
    for (const LeftOut &t : left_out)
        if (t.name == name && same_file(t, st)) {
            errno = ENOENT;
            return nullptr;
        }
    FileKind kind;
    const int fd = open_regular_fd(name, &kind);
    if (fd < 0) {
        if (kind != FILE_MISSING) leave_out(name, "not a regular file", st);
        errno = ENOENT;
        return nullptr;
    }
    struct stat opened;
    const bool looked_at = fstat(fd, &opened) == 0;
    const char *fault = looked_at ? gaviota_table_fault(fd, endgame) : "cannot be read";
    if (fault) {
        leave_out(name, fault, looked_at ? opened : st);
        close(fd);
        errno = ENOENT;
        return nullptr;
    }
    FILE *file = fdopen(fd, mode);
    if (!file) close(fd);
    return file;
}

// Frees everything the probing code holds; runs when the engine closes us.
__attribute__((destructor)) void release_tables() {
    if (tbcache_is_on()) tbcache_done();
    if (tb_is_initialized()) tb_done();
    tables_found = 0;
    if (table_paths) table_paths = tbpaths_done(table_paths);
}

}  // namespace

extern "C" {

FILE *__real_fopen(const char *name, const char *mode);

FILE *__wrap_fopen(const char *name, const char *mode) {
    char endgame[MAX_ENDGAME_NAME + 1];
    if (!name || !table_endgame(name, endgame)) return __real_fopen(name, mode);
    return open_table(name, mode, endgame);
}

// The damaged tables left out and not yet reported, one a line: the file's
// name, a tab, what is wrong with it. Empty when there are none. The text
// stays valid until the next call.
__attribute__((visibility("default"))) const char *egbb_damaged_tables() {
    std::lock_guard<std::mutex> hold(left_out_lock);
    report_text.clear();
    for (LeftOut &t : left_out) {
        if (t.reported) continue;
        t.reported = true;
        report_text += t.name + "\t" + t.reason + "\n";
    }
    return report_text.c_str();
}

// path: the engine's bitbase folder (ending in a separator); cache_bytes: the
// probe cache; load_option: how much to preload (the tables are opened on
// demand, so it is not needed). Returns 1 when at least one table was found.
__attribute__((visibility("default"))) int load_egbb_5men(const char *path, int cache_bytes, int load_option) {
    (void)load_option;
    const char **paths = tbpaths_init();
    // a longer name would run past the reader's buffer
    if (path && *path && strlen(path) <= size_t(BITBASE_TABLES_FOLDER_MAX)) paths = tbpaths_add(paths, path);
    paths = tbpaths_add(paths, SYSTEM_TABLES);
    if (!paths) return 0;

    constexpr int QUIET = 0;
    if (tb_is_initialized())
        tb_restart(QUIET, tb_CP4, paths);
    else
        tb_init(QUIET, tb_CP4, paths);
    size_t cache = cache_bytes < MIN_CACHE_BYTES ? size_t(MIN_CACHE_BYTES) : size_t(cache_bytes);
    if (tbcache_is_on())
        tbcache_restart(cache, WDL_CACHE_SHARE);
    else
        tbcache_init(cache, WDL_CACHE_SHARE);
    tbstats_reset();

    if (table_paths) tbpaths_done(table_paths);
    table_paths = paths;
    tables_found = tb_availability();
    return tables_found != 0;
}

// Squares a1 = 0 .. h8 = 63; player 0 when White is to move, 1 for Black.
// Returns 0 for a draw, BITBASE_WIN_SCORE - N when the side to move mates in N
// plies, -(BITBASE_WIN_SCORE - N) when it is mated in N plies, and
// BITBASE_NO_INFO when the tables do not know the position.
__attribute__((visibility("default"))) int probe_egbb_5men(int player, int white_king, int black_king, int piece1,
                                                           int square1, int piece2, int square2, int piece3,
                                                           int square3) {
    if (!tb_is_initialized() || (player != 0 && player != 1)) return BITBASE_NO_INFO;
    if (!on_board(white_king) || !on_board(black_king) || white_king == black_king) return BITBASE_NO_INFO;

    // Gaviota takes one list of squares and pieces per side, king first, closed
    // by tb_NOSQUARE / tb_NOPIECE.
    unsigned white_squares[MAX_PIECES + 2], black_squares[MAX_PIECES + 2];
    unsigned char white_pieces[MAX_PIECES + 2], black_pieces[MAX_PIECES + 2];
    int whites = 0, blacks = 0;
    white_squares[whites] = unsigned(white_king);
    white_pieces[whites++] = tb_KING;
    black_squares[blacks] = unsigned(black_king);
    black_pieces[blacks++] = tb_KING;

    bool taken[SQUARES] = {};
    taken[white_king] = taken[black_king] = true;
    const int codes[MAX_PIECES] = {piece1, piece2, piece3};
    const int squares[MAX_PIECES] = {square1, square2, square3};
    for (int i = 0; i < MAX_PIECES; i++) {
        int code = codes[i];
        if (code == 0) continue;   // empty slot
        if (code < 0 || code >= CODE_COUNT || GAVIOTA_PIECE[code] == tb_NOPIECE) return BITBASE_NO_INFO;
        int sq = squares[i];
        if (!on_board(sq) || taken[sq]) return BITBASE_NO_INFO;
        unsigned char kind = GAVIOTA_PIECE[code];
        if (kind == tb_PAWN && on_last_ranks(sq)) return BITBASE_NO_INFO;
        taken[sq] = true;
        if (code < FIRST_BLACK_CODE) {
            white_squares[whites] = unsigned(sq);
            white_pieces[whites++] = kind;
        } else {
            black_squares[blacks] = unsigned(sq);
            black_pieces[blacks++] = kind;
        }
    }
    if (whites == 1 && blacks == 1) return 0;   // bare kings
    if (!some_table_for(whites + blacks)) return BITBASE_NO_INFO;
    white_squares[whites] = black_squares[blacks] = tb_NOSQUARE;
    white_pieces[whites] = black_pieces[blacks] = tb_NOPIECE;

    unsigned info = tb_UNKNOWN, plies = 0;
    unsigned to_move = player == 0 ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE;
    if (!tb_probe_hard(to_move, tb_NOSQUARE, tb_NOCASTLE, white_squares, black_squares, white_pieces, black_pieces,
                       &info, &plies))
        return BITBASE_NO_INFO;
    if (info == tb_DRAW) return 0;
    if ((info != tb_WMATE && info != tb_BMATE) || plies > unsigned(BITBASE_LONGEST_WIN)) return BITBASE_NO_INFO;
    bool mover_wins = (info == tb_WMATE) == (to_move == tb_WHITE_TO_MOVE);
    int score = BITBASE_WIN_SCORE - int(plies);
    return mover_wins ? score : -score;
}
}
