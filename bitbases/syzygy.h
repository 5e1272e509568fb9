// Syzygy endgame tables, through Debian's Fathom library (libfathom.so.1),
// loaded at run time: the engine starts and plays without it. The tables say
// whether a position of few men is won, drawn or lost, and the distance to
// the next capture or pawn move (DTZ), which is what wins within the
// fifty-move rule; they give no distance to mate.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "bitbases/scores.h"
#include "board/base/file.h"
#include "board/base/text.h"
#include "board/killers.h"
#include "board/position.h"

// What the tables say of a position for its side to move: the library's own
// codes. A cursed win is a win the fifty-move rule turns into a draw, a
// blessed loss the loss it saves.
constexpr int SYZYGY_LOSS = 0;
constexpr int SYZYGY_BLESSED_LOSS = 1;
constexpr int SYZYGY_DRAW = 2;
constexpr int SYZYGY_CURSED_WIN = 3;
constexpr int SYZYGY_WIN = 4;
constexpr int SYZYGY_NO_RESULT = -1;   // not probed, or the tables do not know

// ---- settings ----

// The folders of the tables, separated by ':', each made absolute; empty for none.
constexpr int SYZYGY_PATH_SIZE = 4 * FILE_NAME_SIZE;
extern char syzygy_path[SYZYGY_PATH_SIZE];
// The library: a name the dynamic loader looks up, or a file name with its folder.
constexpr int SYZYGY_LIBRARY_SIZE = FILE_NAME_SIZE;
extern char syzygy_library[SYZYGY_LIBRARY_SIZE];

// Below the root, positions with as many men as the tables hold at most are
// probed only this many plies or more from the horizon (positions with fewer
// men always).
constexpr int SYZYGY_MIN_PROBE_DEPTH = 1, SYZYGY_MAX_PROBE_DEPTH = 100;
extern int syzygy_probe_depth;
// 1: a win the fifty-move rule takes away counts as a draw (and a loss it
// saves too); 0: as the win or loss it would be without the rule.
extern int syzygy_50_move_rule;
// The most men a position may have to be probed; 0 switches the tables off.
constexpr int SYZYGY_MAX_MEN = 7;
extern int syzygy_probe_limit;

// ---- the tables in use ----

// The most men of the tables loaded (the library's TB_LARGEST); 0 for none.
extern int syzygy_men;

// The most men a position may have to be probed: the tables' and the limit's.
inline int syzygy_probe_men() { return syzygy_probe_limit < syzygy_men ? syzygy_probe_limit : syzygy_men; }

// Probes and root moves the tables answered, counted over all threads; the
// root search resets it.
extern std::atomic<int64_t> syzygy_hits;

// Checks a value for the table folders: one folder or several separated by
// ':', each of them an existing folder (not a file, FIFO or device), no empty
// name among them, and every table file in them a regular file the system
// can map. On success `folders` holds the folders made absolute, separated
// by ':'; else false with the reason.
bool check_syzygy_path(const char *value, char *folders, int size, char *reason);

// Makes the folders of `value` the tables in use, loading the library the
// first time (the folders as given stay in syzygy_path when it is missing);
// "<empty>" means none. Prints one line: how many men the tables cover, that
// the folders hold none, or (once) that the library is missing. False with
// the reason when the value is no good; the tables in use then stay.
bool set_syzygy_path(const char *value, char *reason);

// Loads the tables of syzygy_path as kestrun.ini left it, printing the one
// line of set_syzygy_path; nothing when no path is set.
void load_syzygy();

// "; syzygy FOLDERS (N men)" for the line that names the files in use, or
// (no tables), (no library); empty when no folder is set.
std::string syzygy_files_in_use();

// The library maps a table and sets up its decoding at the first probe that
// reads it, without a lock: two threads meeting a fresh table at once crash
// it. So set_syzygy_path reads every win/draw/loss table of the folders once,
// from one thread, right after loading, and from then on a probe only reads
// (the distance-to-zero tables are probed at the root alone, on the main
// thread while the helpers wait). This reads them: each by a position of its
// material where the side to move has no capture, so that the probe reads the
// table itself. Returns how many tables it found no such position for; the
// position on the board stays as it was.
int syzygy_read_ahead(const char *folders);

// ---- probing ----

// The win/draw/loss of the current position, which must have no castling
// right left and a fifty-move counter of 0 (the library counts from there):
// SYZYGY_NO_RESULT when the tables do not answer. Safe in every search thread.
int probe_syzygy_wdl();

// The search's score of a table result `ply` plies from the root: a win is
// below the bitbases' scale (which knows the distance to mate) and above any
// evaluation, a nearer one higher; with the fifty-move rule a cursed win is
// a draw the opponent can still spoil, just above 0.
constexpr int SYZYGY_WIN_SCORE = 29300;
constexpr int SYZYGY_CURSED_WIN_SCORE = 29150;   // when the fifty-move rule is not counted
constexpr int SYZYGY_CURSED_DRAW_SCORE = 1;      // when it is
static_assert(SYZYGY_WIN_SCORE < BITBASE_MATE_BOUND && SYZYGY_CURSED_WIN_SCORE - MAX_PLY > BITBASE_WIN_BOUND &&
                  SYZYGY_CURSED_WIN_SCORE < SYZYGY_WIN_SCORE - MAX_PLY,
              "the tables' wins lie between the bitbases' scale and the evaluation, a cursed win below a win");
int syzygy_score(int result, int plies);

// Whether a search score is a win or loss the Syzygy tables know.
constexpr bool is_syzygy_score(int score) {
    return (score >= BITBASE_WIN_BOUND && score < BITBASE_MATE_BOUND) ||
           (score <= -BITBASE_WIN_BOUND && score > -BITBASE_MATE_BOUND);
}

// The root moves that keep the best result the tables know (ranked by the
// distance-to-zero tables, by the win/draw/loss ones where those are
// missing), when the position at ply 0 is in the tables: their count, with
// what that result is. 0 when the root is not in the tables or a probe fails.
// Not thread safe: the main thread calls it before the helpers start.
int syzygy_root_moves(Move *moves, int &result);

// The library's own view of the current position, for a tool and its tests:
// its win/draw/loss counting the fifty-move counter, the distance to zero in
// plies (0 in a draw), and for each legal move the same after it. False when
// the tables do not answer. Not thread safe.
struct SyzygyMoveResult {
    Move move;
    int result;
    int dtz;
};
bool syzygy_probe_root_moves(int &result, int &dtz, SyzygyMoveResult *moves, int &count);

// The names of the library's results: "Win", "CursedWin", "Draw", "BlessedLoss", "Loss".
const char *syzygy_result_name(int result);
