// egbbso.so: the engine's bitbase library, answering from the Gaviota endgame
// tablebases (distance to mate). The engine opens it at run time and calls the
// two entry points below; nothing here may write on standard output, which
// belongs to the GUI.
#include <gtb-probe.h>

#include "bitbases/scores.h"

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

// Frees everything the probing code holds; runs when the engine closes us.
__attribute__((destructor)) void release_tables() {
    if (tbcache_is_on()) tbcache_done();
    if (tb_is_initialized()) tb_done();
    tables_found = 0;
    if (table_paths) table_paths = tbpaths_done(table_paths);
}

}  // namespace

extern "C" {

// path: the engine's bitbase folder (ending in a separator); cache_bytes: the
// probe cache; load_option: how much to preload (the tables are opened on
// demand, so it is not needed). Returns 1 when at least one table was found.
__attribute__((visibility("default"))) int load_egbb_5men(const char *path, int cache_bytes, int load_option) {
    (void)load_option;
    const char **paths = tbpaths_init();
    if (path && *path) paths = tbpaths_add(paths, path);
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
