#include "bitbases/syzygy.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bitbases/egbb.h"
#include "bitbases/fathom.h"
#include "board/attack.h"
#include "board/base/text.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "board/moves.h"

char syzygy_path[SYZYGY_PATH_SIZE];
char syzygy_library[SYZYGY_LIBRARY_SIZE] = "libfathom.so.1";
int syzygy_probe_depth = SYZYGY_MIN_PROBE_DEPTH;
int syzygy_50_move_rule = 1;
int syzygy_probe_limit = SYZYGY_MAX_MEN;
int syzygy_men;
std::atomic<int64_t> syzygy_hits;

static_assert(SYZYGY_LOSS == FATHOM_LOSS && SYZYGY_BLESSED_LOSS == FATHOM_BLESSED_LOSS && SYZYGY_DRAW == FATHOM_DRAW &&
                  SYZYGY_CURSED_WIN == FATHOM_CURSED_WIN && SYZYGY_WIN == FATHOM_WIN,
              "the results are the library's codes");

namespace {

constexpr int FLIP_RANKS = 56;          // the library counts squares from a1 = 0 up to h8 = 63
constexpr int TABLE_NAME_SIZE = 16;     // "KQRBvKNP" and the like, at most 7 men
// A table file's size is 16 more than a multiple of 64; others the library
// leaves out as cut short, and never maps.
constexpr off_t TABLE_SIZE_STEP = 64, TABLE_SIZE_REST = 16;
constexpr const char *TABLE_SUFFIXES[] = {".rtbw", ".rtbz", ".rtbm"};
constexpr const char *WDL_SUFFIX = ".rtbw";
constexpr const char *LIBRARY_PREFIX = "info string ";   // how the library begins the lines it prints
constexpr int LIBRARY_LINE_SIZE = 512;   // longer lines of the library's are cut
// When it loads a new set of tables this library version asks munmap to free
// mappings it never made, and prints the error; the old tables' mappings are
// freed all the same (the process maps as many table files after any number
// of reloads), so the line tells the user nothing.
constexpr const char *NEEDLESS_LINE = "munmap: ";
// Tries at finding a position of a table's material where the side to move
// has no capture (its probe then reads that table itself).
constexpr int PLACEMENT_TRIES = 4096;
constexpr int HISTORY_SCAN_LIMIT = 100;   // plies back to the last capture or pawn move, at most

// The library's entry points.
FathomInit library_init;
FathomProbeWdl library_probe_wdl;
FathomProbeRoot library_probe_root;
FathomRootDtz library_root_dtz;
FathomRootWdl library_root_wdl;
unsigned *library_largest;
void *library_handle;
bool library_missing;   // the library was looked for and not found: said once, not looked for again
// What the library holds: the folders of its last initialisation, which stay
// loaded until another set replaces them (it has no sound way to drop them).
char loaded_folders[SYZYGY_PATH_SIZE];


bool ends_with(const char *text, const char *end) {
    const size_t n = strlen(text), m = strlen(end);
    return n >= m && strcmp(text + n - m, end) == 0;
}

// Whether a file name is a table's, KQRvKN.rtbw and the like: a king and
// pieces or pawns for each side, at most SYZYGY_MAX_MEN men.
bool is_table_name(const char *name, const char **suffix) {
    *suffix = nullptr;
    for (const char *s : TABLE_SUFFIXES)
        if (ends_with(name, s)) *suffix = s;
    if (!*suffix) return false;
    const size_t length = strlen(name) - strlen(*suffix);
    if (length + 1 > size_t(TABLE_NAME_SIZE)) return false;
    int kings = 0, men = 0, sides = 1;
    for (size_t i = 0; i < length; i++) {
        const char c = name[i];
        if (c == 'v') {
            if (men == 0 || ++sides > 2) return false;
            continue;
        }
        if (!strchr("KQRBNP", c)) return false;
        if ((c == 'K') != (i == 0 || name[i - 1] == 'v')) return false;   // each side's list starts with its king
        kings += c == 'K';
        men++;
    }
    return sides == 2 && kings == 2 && men <= SYZYGY_MAX_MEN;
}

// The library opens, measures and maps every table file it finds by name: a
// FIFO of that name would hold it up for ever, and a mapping that fails ends
// the process. So each such file must be a regular file the system maps.
bool check_table_file(const char *folder, const char *name, char *reason) {
    char file[FILE_NAME_SIZE];
    if (snprintf(file, sizeof file, "%s/%s", folder, name) >= int(sizeof file)) {
        set_reason(reason, "name too long: %s/%s", folder, name);
        return false;
    }
    FileKind kind;
    const int fd = open_regular_fd(file, &kind);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0) close(fd);
        set_reason(reason, kind == FILE_REGULAR ? "cannot read %s" : "%s is not a regular file", file);
        return false;
    }
    void *data = MAP_FAILED;
    const bool mapped = st.st_size % TABLE_SIZE_STEP == TABLE_SIZE_REST;   // others the library leaves out
    if (mapped) data = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (!mapped) return true;
    if (data == MAP_FAILED) {
        set_reason(reason, "cannot map %s into memory", file);
        return false;
    }
    munmap(data, size_t(st.st_size));
    return true;
}

// Calls `each` with every table name of the folder (with its suffix); false
// as soon as `each` is.
template <typename F> bool for_each_table(const char *folder, F each) {
    DIR *dir = opendir(folder);
    if (!dir) return true;
    bool sound = true;
    while (const dirent *entry = readdir(dir)) {
        const char *suffix;
        if (is_table_name(entry->d_name, &suffix) && !each(entry->d_name, suffix)) {
            sound = false;
            break;
        }
    }
    closedir(dir);
    return sound;
}

// ---- the library's output ----

// Runs work with the library's standard output and standard error going to
// a file, then prints each line they held once, after "Syzygy library: ":
// neither may reach the GUI as text of the protocol.
template <typename F> void holding_library_output(F work) {
    fflush(stdout);
    fflush(stderr);
    FILE *held = tmpfile();
    const int out = held ? dup(1) : -1, err = held ? dup(2) : -1;
    if (out < 0 || err < 0 || dup2(fileno(held), 1) < 0 || dup2(fileno(held), 2) < 0) {
        if (out >= 0) dup2(out, 1), close(out);
        if (err >= 0) dup2(err, 2), close(err);
        if (held) fclose(held);
        work();
        return;
    }
    work();
    fflush(stdout);
    fflush(stderr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    rewind(held);
    char line[LIBRARY_LINE_SIZE], last[LIBRARY_LINE_SIZE] = "";
    while (fgets(line, sizeof line, held)) {
        line[strcspn(line, "\r\n")] = '\0';
        const char *text = strncmp(line, LIBRARY_PREFIX, strlen(LIBRARY_PREFIX)) == 0 ? line + strlen(LIBRARY_PREFIX) : line;
        // the library says some things on both outputs
        if (!text[0] || strcmp(text, last) == 0 || strncmp(text, NEEDLESS_LINE, strlen(NEEDLESS_LINE)) == 0) continue;
        printf("Syzygy library: %s\n", one_line_text(text).c_str());
        snprintf(last, sizeof last, "%s", text);
    }
    fclose(held);
}

// ---- the library ----

bool open_library() {
    if (library_handle) return true;
    if (library_missing) return false;
    const bool named_file = strchr(syzygy_library, '/') != nullptr;
    void *handle = !named_file || shared_library_is_sound(syzygy_library) ? dlopen(syzygy_library, RTLD_NOW) : nullptr;
    if (handle) {
        library_init = reinterpret_cast<decltype(library_init)>(dlsym(handle, "tb_init"));
        library_probe_wdl = reinterpret_cast<decltype(library_probe_wdl)>(dlsym(handle, "tb_probe_wdl_impl"));
        library_probe_root = reinterpret_cast<decltype(library_probe_root)>(dlsym(handle, "tb_probe_root_impl"));
        library_root_dtz = reinterpret_cast<decltype(library_root_dtz)>(dlsym(handle, "tb_probe_root_dtz"));
        library_root_wdl = reinterpret_cast<decltype(library_root_wdl)>(dlsym(handle, "tb_probe_root_wdl"));
        library_largest = static_cast<unsigned *>(dlsym(handle, "TB_LARGEST"));
        if (library_init && library_probe_wdl && library_probe_root && library_root_dtz && library_root_wdl &&
            library_largest) {
            library_handle = handle;
            return true;
        }
        dlclose(handle);
    }
    library_missing = true;
    printf("No Syzygy tables: %s %s (Debian's package libfathom1)\n", one_line_text(syzygy_library).c_str(),
           handle ? "is not the Fathom library" : "not found");
    return false;
}

// The position as the library takes it: a set of squares per colour and per
// kind of man, a1 = bit 0; the engine's sets run from a8, so the ranks come
// in reverse order, which is a byte swap.
struct LibraryPosition {
    uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
    unsigned ep;
    bool white_to_move;
};

LibraryPosition library_position() {
    LibraryPosition p;
    const uint64_t *white = men_bits[WHITE], *black = men_bits[BLACK];
    p.white = __builtin_bswap64(colour_bits[WHITE]);
    p.black = __builtin_bswap64(colour_bits[BLACK]);
    p.kings = __builtin_bswap64(white[KING] | black[KING]);
    p.queens = __builtin_bswap64(white[QUEEN] | black[QUEEN]);
    p.rooks = __builtin_bswap64(white[ROOK] | black[ROOK]);
    p.bishops = __builtin_bswap64(white[BISHOP] | black[BISHOP]);
    p.knights = __builtin_bswap64(white[KNIGHT] | black[KNIGHT]);
    p.pawns = __builtin_bswap64(white[PAWN] | black[PAWN]);
    p.ep = ep_square >= 0 ? unsigned(ep_square ^ FLIP_RANKS) : 0;
    p.white_to_move = side == WHITE;
    return p;
}

unsigned probe_library_wdl() {
    const LibraryPosition p = library_position();
    return library_probe_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns, p.ep,
                             p.white_to_move);
}

int men_on_board() { return __builtin_popcountll(occupied_squares()); }

// ---- reading every table ahead (bitbases/syzygy.h says why) ----

// A position of the table's material, White's men as the name lists them
// first, with no capture for the side to move: its probe must read the table
// itself, which a winning capture would spare it. The men of the side not to
// move go on pseudo-random squares first, then each of the side to move on a
// square from which it takes nothing (a man put later only blocks lines, so
// the earlier ones stay harmless); the position is then set up on the board.
uint32_t next_random(uint32_t &seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
}

bool place_table_material(const char *name, uint32_t &seed) {
    const char *versus = strchr(name, 'v');
    const char *dot = strchr(name, '.');
    if (!versus || !dot) return false;
    static const char *const LETTERS = "PNBRQK";   // by the engine's piece codes
    for (int attempt = 0; attempt < PLACEMENT_TRIES; attempt++) {
        const int mover = attempt % 2 ? BLACK : WHITE;
        for (int sq = 0; sq < 64; sq++) colour[sq] = piece[sq] = EMPTY;
        bool placed = true;
        for (int pass = 0; pass < 2 && placed; pass++) {
            const int who = pass == 0 ? 1 - mover : mover;
            const char *from = who == WHITE ? name : versus + 1, *to = who == WHITE ? versus : dot;
            for (const char *c = from; c < to && placed; c++) {
                const int kind = int(strchr(LETTERS, *c) - LETTERS);
                placed = false;
                for (int spin = 0; spin < 64 && !placed; spin++) {
                    const int sq = int(next_random(seed) % 64);
                    if (piece[sq] != EMPTY || (kind == PAWN && (row_of(sq) == 0 || row_of(sq) == 7))) continue;
                    colour[sq] = who;
                    piece[sq] = kind;
                    fill_bitboards();
                    placed = true;
                    for (int t = 0; t < 64 && placed && who == mover; t++)
                        if (colour[t] == 1 - mover && is_attacked(t, 1 - mover)) placed = false;
                    if (!placed) colour[sq] = piece[sq] = EMPTY;
                }
            }
        }
        if (!placed) continue;
        char fen[128];
        int n = 0;
        for (int row = 0; row < 8; row++) {
            int empty = 0;
            for (int file = 0; file < 8; file++) {
                const int sq = row * 8 + file;
                if (piece[sq] == EMPTY) {
                    empty++;
                    continue;
                }
                if (empty) fen[n++] = char('0' + empty);
                empty = 0;
                const char letter = LETTERS[piece[sq]];
                fen[n++] = colour[sq] == WHITE ? letter : char(letter - 'A' + 'a');
            }
            if (empty) fen[n++] = char('0' + empty);
            fen[n++] = row < 7 ? '/' : ' ';
        }
        snprintf(fen + n, sizeof fen - size_t(n), "%c - -", mover == WHITE ? 'w' : 'b');
        if (!setup_position(fen)) continue;
        Move list[MAX_MOVES];
        const int count = generate_captures(list);
        bool captures = false;
        for (int i = 0; i < count && !captures; i++) captures = colour[list[i].to] != EMPTY || list[i].type == MOVE_EP;
        if (!captures) return true;
    }
    return false;
}

}  // namespace

int syzygy_read_ahead(const char *folders) {
    static PositionCopy saved;
    copy_position(saved);
    int unplaced = 0;
    uint32_t seed = 1;
    char list[SYZYGY_PATH_SIZE];
    snprintf(list, sizeof list, "%s", folders);
    char *rest = nullptr;
    for (char *folder = strtok_r(list, ":", &rest); folder; folder = strtok_r(nullptr, ":", &rest)) {
        for_each_table(folder, [&](const char *name, const char *suffix) {
            if (strcmp(suffix, WDL_SUFFIX) != 0) return true;
            if (!place_table_material(name, seed)) unplaced++;
            else if (library_handle) probe_library_wdl();
            return true;
        });
    }
    set_position(saved);
    return unplaced;
}

namespace {

void say_tables(const char *folders) {
    const std::string shown = one_line_text(folders);
    if (syzygy_men > 0) printf("Syzygy tables for up to %d men in %s\n", syzygy_men, shown.c_str());
    else printf("No Syzygy tables in %s\n", shown.c_str());
}

// Initialises the library on the folders (never an empty text, whose
// handling in this library version leaves the old table count behind with
// the tables gone) and reads every table once. The library's own way to
// free its tables spoils the next initialisation, so a new set simply
// replaces the old one.
bool load_folders(const char *folders) {
    bool loaded = false;
    holding_library_output([&] {
        loaded = library_init(folders);
        if (loaded) syzygy_read_ahead(folders);
    });
    snprintf(loaded_folders, sizeof loaded_folders, "%s", loaded ? folders : "");
    syzygy_men = loaded ? int(*library_largest) : 0;
    return loaded;
}

}  // namespace

// ---- settings ----

bool check_syzygy_path(const char *value, char *folders, int size, char *reason) {
    if (!value[0]) {
        set_reason(reason, "empty value (%s for none)", "<empty>");
        return false;
    }
    if (strlen(value) >= size_t(SYZYGY_PATH_SIZE)) {
        set_reason(reason, "name too long");
        return false;
    }
    char list[SYZYGY_PATH_SIZE];
    snprintf(list, sizeof list, "%s", value);
    int length = 0;
    folders[0] = '\0';
    char *rest = list;
    for (;;) {
        char *end = strchr(rest, ':');
        if (end) *end = '\0';
        if (!rest[0]) {
            set_reason(reason, "an empty folder name among the folders");
            return false;
        }
        char absolute[FILE_NAME_SIZE];
        if (strlen(rest) >= sizeof absolute) {
            set_reason(reason, "name too long");
            return false;
        }
        const FileKind kind = file_kind(rest);
        if (kind != FILE_FOLDER) {
            set_reason(reason, kind == FILE_MISSING ? "no such folder %s" : "%s is not a folder", rest);
            return false;
        }
        if (!realpath(rest, absolute)) memcpy(absolute, rest, strlen(rest) + 1);
        if (strchr(absolute, ':')) {
            set_reason(reason, "%s: a folder whose name holds ':' cannot be one of several", absolute);
            return false;
        }
        const int n = snprintf(folders + length, size_t(size - length), "%s%s", length ? ":" : "", absolute);
        if (n < 0 || n >= size - length) {
            set_reason(reason, "name too long");
            return false;
        }
        length += n;
        if (!for_each_table(absolute, [&](const char *name, const char *) {
                return check_table_file(absolute, name, reason);
            }))
            return false;
        if (!end) break;
        rest = end + 1;
    }
    return true;
}

bool set_syzygy_path(const char *value, char *reason) {
    const char *keeping = syzygy_path[0] ? syzygy_path : "none";
    if (strcmp(value, "<empty>") == 0) {
        // the library keeps the old tables; they are never probed again
        syzygy_path[0] = '\0';
        syzygy_men = 0;
        return true;
    }
    char folders[SYZYGY_PATH_SIZE];
    char why[REASON_SIZE];
    if (!check_syzygy_path(value, folders, sizeof folders, why)) {
        set_reason(reason, "%s; keeping %s", why, keeping);
        return false;
    }
    if (!open_library()) {
        snprintf(syzygy_path, sizeof syzygy_path, "%s", folders);
        syzygy_men = 0;
        return true;
    }
    // the same folders again (xboard repeats egtpath): the tables stay
    if (strcmp(folders, loaded_folders) == 0) {
        snprintf(syzygy_path, sizeof syzygy_path, "%s", folders);
        syzygy_men = int(*library_largest);
        say_tables(folders);
        return true;
    }
    char old[SYZYGY_PATH_SIZE];
    snprintf(old, sizeof old, "%s", syzygy_path);
    if (!load_folders(folders)) {
        if (old[0]) load_folders(old);
        set_reason(reason, "the library could not read the folders; keeping %s", old[0] ? old : "none");
        return false;
    }
    snprintf(syzygy_path, sizeof syzygy_path, "%s", folders);
    say_tables(folders);
    return true;
}

void load_syzygy() {
    if (!syzygy_path[0]) return;
    char path[SYZYGY_PATH_SIZE], reason[REASON_SIZE];
    snprintf(path, sizeof path, "%s", syzygy_path);
    if (!set_syzygy_path(path, reason)) {
        printf("No Syzygy tables: %s\n", one_line_text(reason).c_str());
        syzygy_path[0] = '\0';
    }
}

std::string syzygy_files_in_use() {
    if (!syzygy_path[0]) return "";
    std::string text = "; syzygy ";
    for (const char *c = syzygy_path; *c; c++) {
        if (*c == ':') text += ", ";
        else text += *c;
    }
    if (!library_handle) text += " (no library)";
    else if (syzygy_men == 0) text += " (no tables)";
    else text += " (" + std::to_string(syzygy_men) + " men)";
    return text;
}

// ---- probing ----

int probe_syzygy_wdl() {
    const unsigned result = probe_library_wdl();
    if (result == FATHOM_FAILED) return SYZYGY_NO_RESULT;
    syzygy_hits.fetch_add(1, std::memory_order_relaxed);
    return int(result);
}

int syzygy_score(int result, int plies) {
    switch (result) {
    case SYZYGY_WIN: return SYZYGY_WIN_SCORE - plies;
    case SYZYGY_CURSED_WIN: return syzygy_50_move_rule ? SYZYGY_CURSED_DRAW_SCORE : SYZYGY_CURSED_WIN_SCORE - plies;
    case SYZYGY_BLESSED_LOSS:
        return syzygy_50_move_rule ? -SYZYGY_CURSED_DRAW_SCORE : -(SYZYGY_CURSED_WIN_SCORE - plies);
    case SYZYGY_LOSS: return -(SYZYGY_WIN_SCORE - plies);
    default: return 0;
    }
}

const char *syzygy_result_name(int result) {
    static const char *const NAMES[] = {"Loss", "BlessedLoss", "Draw", "CursedWin", "Win"};
    return result >= SYZYGY_LOSS && result <= SYZYGY_WIN ? NAMES[result] : "none";
}

namespace {

// The root may be probed: tables loaded, few enough men, no castling right.
bool root_in_reach() {
    return library_handle && syzygy_probe_men() > 0 && men_on_board() <= syzygy_probe_men() && castle_rights == 0;
}

// The engine's legal move the library names (its squares from a1, and the
// piece a pawn becomes: 0 for none, 1 to 4 for queen, rook, bishop, knight),
// or no_move.
Move engine_move(unsigned from, unsigned to, unsigned promotes) {
    static const int PROMOTION_TYPE[] = {0, MOVE_PROMO_Q, MOVE_PROMO_R, MOVE_PROMO_B, MOVE_PROMO_N};
    if (promotes >= sizeof PROMOTION_TYPE / sizeof PROMOTION_TYPE[0]) return no_move;
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    for (int i = 0; i < count; i++) {
        const Move &m = list[i];
        if (m.from != int(from ^ FLIP_RANKS) || m.to != int(to ^ FLIP_RANKS)) continue;
        if (promotes ? m.type != PROMOTION_TYPE[promotes] : is_promotion(m.type)) continue;
        if (try_move(m)) return m;
    }
    return no_move;
}

// Whether a position since the last capture or pawn move occurred twice:
// the library then ranks wins by their distance, so that the engine cannot
// go round in circles.
bool repeated_since_zeroing() {
    const int first = history_count - (fifty_count < HISTORY_SCAN_LIMIT ? fifty_count : HISTORY_SCAN_LIMIT);
    for (int i = first < 0 ? 0 : first; i < history_count; i++) {
        for (int j = i + 1; j < history_count; j++)
            if (game_history[j].hash_key == game_history[i].hash_key) return true;
        if (game_history[i].hash_key == hash_key) return true;
    }
    return false;
}

}  // namespace

int syzygy_root_moves(Move *moves, int &result) {
    if (!root_in_reach()) return 0;
    static FathomRootMoves ranked;
    const LibraryPosition p = library_position();
    const unsigned fifty = unsigned(fifty_count);
    const bool repeated = repeated_since_zeroing(), rule = syzygy_50_move_rule != 0;
    int probed = 0;
    // the distance-to-zero tables are mapped here, at their first probe: what the library says of one goes to the held lines
    holding_library_output([&] {
        probed = library_root_dtz(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns, fifty,
                                  0, p.ep, p.white_to_move, repeated, rule, &ranked);
        // no distance-to-zero table: the win/draw/loss ones rank the moves
        if (!probed)
            probed = library_root_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                                      fifty, 0, p.ep, p.white_to_move, rule, &ranked);
    });
    if (!probed || ranked.size == 0) return 0;
    syzygy_hits.fetch_add(ranked.size, std::memory_order_relaxed);

    int best = INT_MIN;
    for (unsigned i = 0; i < ranked.size; i++)
        if (ranked.moves[i].rank > best) best = ranked.moves[i].rank;
    int count = 0;
    for (unsigned i = 0; i < ranked.size; i++) {
        if (ranked.moves[i].rank != best) continue;
        const FathomMove m = ranked.moves[i].move;
        const Move move = engine_move(fathom_move_from(m), fathom_move_to(m), fathom_move_promotes(m));
        if (is_no_move(move)) return 0;   // a move the engine does not know: trust none of it
        moves[count++] = move;
    }
    // The library ranks a win that the fifty-move rule keeps at 1000, or at
    // 1000 less the plies to the limit when it may not; wins the rule takes
    // away rank below 900, draws 0, losses the mirror image.
    constexpr int RANK_SURE = 900;
    const int bound = syzygy_50_move_rule ? RANK_SURE : 1;
    result = best >= bound ? SYZYGY_WIN : best > 0 ? SYZYGY_CURSED_WIN : best == 0 ? SYZYGY_DRAW
           : best > -bound ? SYZYGY_BLESSED_LOSS : SYZYGY_LOSS;
    return count;
}

bool syzygy_probe_root_moves(int &result, int &dtz, SyzygyMoveResult *moves, int &count) {
    count = 0;
    if (!library_handle || syzygy_men == 0 || men_on_board() > syzygy_men || castle_rights) return false;
    static unsigned results[FATHOM_MAX_MOVES];
    const LibraryPosition p = library_position();
    unsigned root = FATHOM_FAILED;
    holding_library_output([&] {
        root = library_probe_root(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                                  unsigned(fifty_count), p.ep, p.white_to_move, results);
    });
    if (root == FATHOM_FAILED) return false;
    result = int(fathom_wdl(root));
    dtz = int(fathom_dtz(root));
    if (root == FATHOM_CHECKMATE || root == FATHOM_STALEMATE) return true;
    for (int i = 0; i < FATHOM_MAX_MOVES && results[i] != FATHOM_FAILED; i++) {
        const unsigned r = results[i];
        const Move move = engine_move(fathom_from(r), fathom_to(r), fathom_promotes(r));
        if (is_no_move(move)) continue;
        moves[count++] = {move, int(fathom_wdl(r)), int(fathom_dtz(r))};
    }
    return true;
}
