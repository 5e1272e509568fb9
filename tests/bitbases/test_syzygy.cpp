// The Syzygy tables through Debian's Fathom library: the probes against what
// Fathom's own fathom command says of the same positions, the search and the
// root with the tables, the settings, the library's faults, and many threads
// probing fresh tables at once.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "bitbases/fathom.h"
#include "bitbases/syzygy.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "frontend/config.h"
#include "search/root.h"
#include "search/threads.h"
#include "search/timecontrol.h"

#include "tests/helpers/capture_stdout.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"
#include "tests/helpers/skip.h"
#include "tests/helpers/uci.h"

// The engine declares the library's interface itself, so that it builds
// without the library's header; where the header is installed (libfathom-dev),
// the two must agree to the byte.
#if __has_include(<tbprobe.h>)
#include <tbprobe.h>

#include <cstddef>
#include <type_traits>
static_assert(FATHOM_LOSS == TB_LOSS && FATHOM_BLESSED_LOSS == TB_BLESSED_LOSS && FATHOM_DRAW == TB_DRAW &&
              FATHOM_CURSED_WIN == TB_CURSED_WIN && FATHOM_WIN == TB_WIN);
static_assert(FATHOM_FAILED == TB_RESULT_FAILED && FATHOM_CHECKMATE == TB_RESULT_CHECKMATE &&
              FATHOM_STALEMATE == TB_RESULT_STALEMATE);
static_assert(FATHOM_MAX_MOVES == TB_MAX_MOVES && FATHOM_MAX_PLY == TB_MAX_PLY);
static_assert(sizeof(FathomMove) == sizeof(TbMove) && sizeof(FathomRootMove) == sizeof(TbRootMove) &&
              sizeof(FathomRootMoves) == sizeof(TbRootMoves));
static_assert(offsetof(FathomRootMove, pv) == offsetof(TbRootMove, pv) &&
              offsetof(FathomRootMove, pv_size) == offsetof(TbRootMove, pvSize) &&
              offsetof(FathomRootMove, score) == offsetof(TbRootMove, tbScore) &&
              offsetof(FathomRootMove, rank) == offsetof(TbRootMove, tbRank) &&
              offsetof(FathomRootMoves, moves) == offsetof(TbRootMoves, moves));
static_assert(std::is_same_v<FathomInit, decltype(&tb_init)> &&
              std::is_same_v<FathomProbeWdl, decltype(&tb_probe_wdl_impl)> &&
              std::is_same_v<FathomProbeRoot, decltype(&tb_probe_root_impl)>);
// every field of a packed result and of a root move, on words with all of them set
constexpr unsigned SAMPLE_RESULT = 0xABC5F3D4u;
constexpr FathomMove SAMPLE_MOVE = 0x7ABC;
static_assert(fathom_wdl(SAMPLE_RESULT) == TB_GET_WDL(SAMPLE_RESULT) &&
              fathom_to(SAMPLE_RESULT) == TB_GET_TO(SAMPLE_RESULT) &&
              fathom_from(SAMPLE_RESULT) == TB_GET_FROM(SAMPLE_RESULT) &&
              fathom_promotes(SAMPLE_RESULT) == TB_GET_PROMOTES(SAMPLE_RESULT) &&
              fathom_dtz(SAMPLE_RESULT) == TB_GET_DTZ(SAMPLE_RESULT));
static_assert(fathom_move_to(SAMPLE_MOVE) == TB_MOVE_TO(SAMPLE_MOVE) &&
              fathom_move_from(SAMPLE_MOVE) == TB_MOVE_FROM(SAMPLE_MOVE) &&
              fathom_move_promotes(SAMPLE_MOVE) == TB_MOVE_PROMOTES(SAMPLE_MOVE));
#endif

namespace {

const std::string TABLES = std::string(KESTRUN_SOURCE_DIR) + "/tests/data/syzygy";

bool fathom_installed() {
    void *handle = dlopen("libfathom.so.1", RTLD_NOW);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

#define SKIP_WITHOUT_FATHOM()                                                                              \
    do {                                                                                                   \
        if (!fathom_installed()) SKIP_WITHOUT_PACKAGE("libfathom.so.1 is not installed (package libfathom1)"); \
    } while (0)

std::string absolute(const std::string &folder) {
    char resolved[PATH_MAX];
    return realpath(folder.c_str(), resolved) ? resolved : folder;
}

// The tables of the folders in use, with the line that says so.
void use_tables(const std::string &folders) {
    engine_init();
    char reason[REASON_SIZE] = "";
    bool taken = false;
    const std::string said = capture_stdout([&] { taken = set_syzygy_path(folders.c_str(), reason); });
    ASSERT_TRUE(taken) << reason;
    EXPECT_EQ(said.rfind("Syzygy tables for up to ", 0), 0u) << said;
}

// The position with the half-move counter the engine's setup does not read.
void set_up(const char *fen, int counter) {
    setup_or_fail(fen);
    fifty_count = counter;
}

std::string move_text(const Move &m) {
    char text[8];
    move_to_text(m, text);
    return text;
}

// ---- the probes ----

struct ProbeCase {
    const char *fen;
    int counter;
    const char *root;     // the root probe's result counting the counter, "none" when it cannot answer
    int dtz;
    const char *search;   // the search's probe, which counts from a counter of 0
};

// What fathom --path=tests/data/syzygy FEN says of each (the search's probe
// at counter 0 is the same as fathom's WDL there). The tables hold no
// KQvKP, where a7-a8 leads, and no distance-to-zero table of KBBvKN: the
// root probe cannot answer there, while the win/draw/loss probe can.
const ProbeCase PROBE_CASES[] = {
    {"8/2K5/8/1Q6/8/8/k3r3/8 b - -", 0, "Loss", 36, "Loss"},
    {"8/7Q/7K/8/2k5/8/3r4/8 b - -", 0, "Draw", 0, "Draw"},
    {"7K/8/8/7k/r7/8/6Q1/8 w - -", 77, "CursedWin", 43, "Win"},        // the counter makes it a draw
    {"4r3/Q7/8/8/8/7k/3K4/8 b - -", 71, "BlessedLoss", 34, "Loss"},
    {"8/8/8/8/8/1k4BK/8/4N3 w - -", 18, "Win", 56, "Win"},
    {"1k2B2K/N7/8/8/8/8/8/8 w - -", 44, "Win", 56, "Win"},
    {"1k2B2K/N7/8/8/8/8/8/8 w - -", 45, "CursedWin", 56, "Win"},
    {"1K6/8/8/1pP5/8/8/8/6k1 w - b6", 0, "Win", 1, "Win"},             // en passant wins
    {"8/8/2k5/8/2Pp4/8/8/4K3 b - c3", 0, "Draw", 0, "Draw"},           // en passant holds the draw
    {"8/P7/8/8/8/8/8/k1K5 w - -", 0, "Win", 1, "Win"},                 // a promotion
    {"8/P7/8/7K/7p/8/8/4k3 w - -", 0, "none", 0, "Win"},
    {"8/8/8/1B6/8/8/8/1KBk2n1 b - -", 0, "none", 0, "BlessedLoss"},
    {"8/5BB1/3k4/n5K1/8/8/8/8 w - -", 0, "none", 0, "CursedWin"},
    {"B2n4/8/2K5/8/4k3/8/7B/8 w - -", 0, "none", 0, "Win"},
    {"4k3/8/8/8/8/8/8/4K2R w K -", 0, "none", 0, "none"},              // a castling right: never probed
};

TEST(SyzygyProbe, AnswersAsFathomDoes) {
    SKIP_WITHOUT_FATHOM();
    use_tables(TABLES);
    EXPECT_EQ(syzygy_men, 5);
    for (const ProbeCase &c : PROBE_CASES) {
        SCOPED_TRACE(c.fen);
        set_up(c.fen, c.counter);
        int result = -1, dtz = -1, count = 0;
        static SyzygyMoveResult moves[MAX_MOVES];
        const bool answered = syzygy_probe_root_moves(result, dtz, moves, count);
        EXPECT_EQ(answered ? syzygy_result_name(result) : "none", std::string(c.root));
        if (answered) {
            EXPECT_EQ(dtz, c.dtz);
        }
        const int search = castle_rights ? SYZYGY_NO_RESULT : probe_syzygy_wdl();
        EXPECT_EQ(std::string(syzygy_result_name(search)), c.search);
    }
}

// Every table is read once right after loading, by a position of its
// material where the side to move has no capture: there is such a position
// for every table there can be, up to 7 men (here as empty files of every
// name, which the library itself would leave out).
TEST(SyzygyProbe, EveryTableUpToSevenMenIsReadAhead) {
    engine_init();
    const std::string dir = make_temp_dir();
    std::vector<std::string> sides[SYZYGY_MAX_MEN - 1];   // the men besides the king, by their number
    sides[0].push_back("");
    for (int n = 1; n < SYZYGY_MAX_MEN - 1; n++)
        for (const std::string &fewer : sides[n - 1])
            for (char c : std::string("QRBNP"))
                if (fewer.empty() || std::string("QRBNP").find(c) >= std::string("QRBNP").find(fewer.back()))
                    sides[n].push_back(fewer + c);
    int tables = 0;
    for (int w = 1; w <= SYZYGY_MAX_MEN - 2; w++)
        for (int b = 0; w + b <= SYZYGY_MAX_MEN - 2; b++)
            for (const std::string &white : sides[w])
                for (const std::string &black : sides[b]) {
                    write_file(dir + "/K" + white + "vK" + black + ".rtbw", "");
                    tables++;
                }
    EXPECT_EQ(tables, 2751);
    setup_or_fail("8/8/8/8/8/2k5/8/KQ5r w - -");
    const uint64_t key = hash_key;
    EXPECT_EQ(syzygy_read_ahead(dir.c_str()), 0);
    EXPECT_EQ(hash_key, key);   // the position on the board stays
}

// The search's scores of the tables' results: a win above every evaluation
// and below the bitbases' distances to mate, a nearer one higher, in the
// order win, cursed win, draw, blessed loss, loss; with the fifty-move rule
// the cursed win and the blessed loss are draws, just off 0.
TEST(SyzygyProbe, ScoresKeepTheResultsInOrder) {
    const int evaluation_ceiling = BITBASE_WIN_BOUND - 1;
    for (int rule : {1, 0}) {
        syzygy_50_move_rule = rule;
        for (int plies : {1, 2, MAX_PLY - 1}) {
            SCOPED_TRACE(testing::Message() << "rule " << rule << " ply " << plies);
            const int win = syzygy_score(SYZYGY_WIN, plies), cursed = syzygy_score(SYZYGY_CURSED_WIN, plies);
            EXPECT_GT(win, evaluation_ceiling);
            EXPECT_TRUE(is_syzygy_score(win) && !is_bitbase_score(win));
            EXPECT_GT(syzygy_score(SYZYGY_WIN, plies - 1), win);   // a nearer win
            EXPECT_GT(win, cursed);
            EXPECT_GT(cursed, syzygy_score(SYZYGY_DRAW, plies));
            EXPECT_EQ(syzygy_score(SYZYGY_DRAW, plies), 0);
            EXPECT_EQ(syzygy_score(SYZYGY_BLESSED_LOSS, plies), -cursed);
            EXPECT_EQ(syzygy_score(SYZYGY_LOSS, plies), -win);
            if (rule) EXPECT_EQ(cursed, SYZYGY_CURSED_DRAW_SCORE);
            else EXPECT_TRUE(is_syzygy_score(cursed) && cursed > evaluation_ceiling);
        }
    }
    syzygy_50_move_rule = 1;
}

// ---- the root ----

struct RootCase {
    const char *fen;
    int counter;
    int rule;               // Syzygy50MoveRule
    const char *result;
    const char *kept;       // the moves that keep it, in the generator's order
};

const RootCase ROOT_CASES[] = {
    // the queen is pinned: only taking the rook keeps the win
    {"8/8/8/8/8/2k5/8/KQ5r w - -", 0, 1, "Win", "b1h1"},
    // 56 plies to the next capture: with 44 already played one move alone keeps the win
    {"1k2B2K/N7/8/8/8/8/8/8 w - -", 44, 1, "Win", "a7b5"},
    // one more, and the fifty-move rule takes the win away: the move nearest
    // to a capture stays, in case the opponent errs
    {"1k2B2K/N7/8/8/8/8/8/8 w - -", 45, 1, "CursedWin", "a7b5"},
    {"1k2B2K/N7/8/8/8/8/8/8 w - -", 45, 0, "Win", "a7b5"},
    // no distance-to-zero table: the win/draw/loss tables rank the moves; the
    // knight alone saves the game by the fifty-move rule
    {"8/8/8/1B6/8/8/8/1KBk2n1 b - -", 0, 1, "BlessedLoss", "g1e2"},
    {"8/8/8/1B6/8/8/8/1KBk2n1 b - -", 0, 0, "Loss", "d1e1 g1e2 g1f3 g1h3"},
    // taking en passant alone holds the draw
    {"8/8/8/8/3pP3/8/8/k1K5 b - e3", 0, 1, "Draw", "d4e3"},
};

// The last thinking line of a fixed-depth search from the current position,
// and the move found.
std::string search_last_line(int depth, Move &best) {
    std::string last;
    const std::string out = capture_stdout([&] { best = root_search(depth_limits(depth)); });
    for (const std::string &line : split_lines(out))
        if (!line.empty() && line[0] >= '1' && line[0] <= '9') last = line;
    return last;
}

int line_score(const std::string &line) {
    int depth = 0, score = 0;
    return sscanf(line.c_str(), "%d %d", &depth, &score) == 2 ? score : INT_MIN;
}

// A root in the tables: the moves that keep the best result are ranked as
// the tables say, the search looks at them alone and plays one, and its lines
// show the result where they find no mate: a win as a table win
// ("(tablebase win)" in the thinking line), a cursed win under the fifty-move
// rule as the draw it is.
TEST(SyzygyRoot, SearchesOnlyTheMovesThatKeepTheBestResult) {
    SKIP_WITHOUT_FATHOM();
    use_tables(TABLES);
    for (const RootCase &c : ROOT_CASES) {
        SCOPED_TRACE(testing::Message() << c.fen << " counter " << c.counter << " rule " << c.rule);
        syzygy_50_move_rule = c.rule;
        set_up(c.fen, c.counter);
        Move kept[MAX_MOVES];
        int result = -1;
        const int count = syzygy_root_moves(kept, result);
        std::vector<std::string> texts;
        for (int i = 0; i < count; i++) texts.push_back(move_text(kept[i]));
        std::sort(texts.begin(), texts.end());
        std::string joined;
        for (const std::string &t : texts) joined += (joined.empty() ? "" : " ") + t;
        EXPECT_EQ(joined, c.kept);
        EXPECT_STREQ(syzygy_result_name(result), c.result);

        Move best;
        const std::string line = search_last_line(6, best);
        EXPECT_NE((" " + joined + " ").find(" " + move_text(best) + " "), std::string::npos) << line;
        const int score = line_score(line);
        const std::string name = c.result;
        if (name == "Win") {
            EXPECT_TRUE(is_syzygy_score(score) && score > 0) << line;
            EXPECT_NE(line.find("(tablebase win)"), std::string::npos) << line;
        } else if (name == "CursedWin") {
            EXPECT_EQ(score, SYZYGY_CURSED_DRAW_SCORE) << line;
        } else if (name == "BlessedLoss") {
            EXPECT_EQ(score, -SYZYGY_CURSED_DRAW_SCORE) << line;
        } else if (name == "Loss") {
            EXPECT_NE(line.find("(tablebase loss)"), std::string::npos) << line;
        } else {
            EXPECT_EQ(score, 0) << line;
        }
    }
    syzygy_50_move_rule = 1;
    // nothing at the root with more men than the tables, a castling right, or the tables off
    const char *outside[] = {"8/8/8/8/8/2k5/1p6/KQ5r w - -", "4k3/8/8/8/8/8/8/4K2R w K -"};
    for (const char *fen : outside) {
        set_up(fen, 0);
        Move kept[MAX_MOVES];
        int result;
        EXPECT_EQ(syzygy_root_moves(kept, result), 0) << fen;
    }
    syzygy_probe_limit = 3;
    set_up("8/8/8/8/8/2k5/8/KQ5r w - -", 0);
    Move kept[MAX_MOVES];
    int result;
    EXPECT_EQ(syzygy_root_moves(kept, result), 0);
    syzygy_probe_limit = SYZYGY_MAX_MEN;
}

// Below the root the search probes a position right after a capture or pawn
// move, within SyzygyProbeLimit men, and at as many men as that only with
// SyzygyProbeDepth plies or more left. With the root out of reach (4 men,
// a limit of 3) the search finds the table win behind taking the rook.
TEST(SyzygySearch, ProbesBelowTheRootWithinTheLimits) {
    SKIP_WITHOUT_FATHOM();
    use_tables(TABLES);
    struct Case {
        int limit, depth;
        bool table_win;   // the search's score is the tables' win
        bool any_probe;   // the tables were asked at all (king against king too, after the rook and queen are gone)
    } cases[] = {{3, 1, true, true}, {3, 100, false, true}, {4, 1, true, true}, {0, 1, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << " depth " << c.depth);
        syzygy_probe_limit = c.limit;
        syzygy_probe_depth = c.depth;
        set_up("8/8/8/8/8/2k5/8/KQ5r w - -", 0);
        Move best;
        const std::string line = search_last_line(5, best);
        EXPECT_EQ(move_text(best), "b1h1");
        EXPECT_EQ(syzygy_hits.load() > 0, c.any_probe);
        EXPECT_EQ(is_syzygy_score(line_score(line)), c.table_win) << line;
    }
    syzygy_probe_limit = SYZYGY_MAX_MEN;
    syzygy_probe_depth = SYZYGY_MIN_PROBE_DEPTH;
}

// ---- the settings ----

// Every bad value is refused with its reason and the tables in use stay.
TEST(SyzygySettings, BadValuesKeepTheTablesInUse) {
    SKIP_WITHOUT_FATHOM();
    const std::string dir = make_temp_dir();
    write_file(dir + "/file", "x");
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "/fifo_table").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((dir + "/fifo_table/KQvK.rtbw").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "/folder_table").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/folder_table/KRvK.rtbz").c_str(), 0700), 0);
    use_tables(TABLES);
    const std::string in_use = absolute(TABLES);
    ASSERT_EQ(std::string(syzygy_path), in_use);

    struct Case {
        std::string value, reason;
    } cases[] = {
        {"", "empty value (<empty> for none)"},
        {"/no/such/folder", "no such folder /no/such/folder"},
        {dir + "/file", dir + "/file is not a folder"},
        {dir + "/fifo", dir + "/fifo is not a folder"},
        {"/dev/null", "/dev/null is not a folder"},
        {dir + "/fifo_table", dir + "/fifo_table/KQvK.rtbw is not a regular file"},
        {dir + "/folder_table", dir + "/folder_table/KRvK.rtbz is not a regular file"},
        {TABLES + "::" + TABLES, "an empty folder name among the folders"},
        {TABLES + ":", "an empty folder name among the folders"},
        {":" + TABLES, "an empty folder name among the folders"},
        {TABLES + ":/no/such/folder", "no such folder /no/such/folder"},
        {std::string(SYZYGY_PATH_SIZE, 'a'), "name too long"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.substr(0, 80));
        char reason[REASON_SIZE] = "";
        std::string said = capture_stdout([&] { EXPECT_FALSE(set_syzygy_path(c.value.c_str(), reason)); });
        EXPECT_EQ(said, "");
        EXPECT_EQ(std::string(reason), c.reason + "; keeping " + in_use);
        EXPECT_EQ(std::string(syzygy_path), in_use);
        EXPECT_EQ(syzygy_men, 5);
    }
}

// Several folders share out the tables; the line of the files in use names
// them with the most men they hold, and says nothing of them once the path is
// <empty> again.
TEST(SyzygySettings, SeveralFoldersAndNone) {
    SKIP_WITHOUT_FATHOM();
    const std::string dir = make_temp_dir();
    const std::string three = dir + "/three", four = dir + "/four";
    ASSERT_EQ(mkdir(three.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(four.c_str(), 0700), 0);
    for (const char *name : {"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz"})
        ASSERT_EQ(symlink((TABLES + "/" + name).c_str(), (three + "/" + name).c_str()), 0);
    for (const char *name : {"KQvKR.rtbw", "KQvKR.rtbz"})
        ASSERT_EQ(symlink((TABLES + "/" + name).c_str(), (four + "/" + name).c_str()), 0);
    char reason[REASON_SIZE];
    EXPECT_TRUE(set_syzygy_path("<empty>", reason));
    const std::string before = files_in_use();

    use_tables(three);
    EXPECT_EQ(syzygy_men, 3);
    use_tables(three + ":" + four);
    EXPECT_EQ(syzygy_men, 4);
    EXPECT_EQ(std::string(syzygy_path), absolute(three) + ":" + absolute(four));
    EXPECT_EQ(files_in_use(), before + "; syzygy " + absolute(three) + ", " + absolute(four) + " (4 men)");
    set_up("8/8/8/8/8/2k5/8/KQ5r w - -", 0);
    EXPECT_EQ(probe_syzygy_wdl(), SYZYGY_WIN);

    EXPECT_TRUE(set_syzygy_path("<empty>", reason));
    EXPECT_EQ(syzygy_men, 0);
    EXPECT_EQ(files_in_use(), before);
    Move kept[MAX_MOVES];
    int result;
    EXPECT_EQ(syzygy_root_moves(kept, result), 0);

    // a folder without tables is taken, and says so
    const std::string said = capture_stdout([&] { EXPECT_TRUE(set_syzygy_path(dir.c_str(), reason)); });
    EXPECT_EQ(said, "No Syzygy tables in " + absolute(dir) + "\n");
    EXPECT_EQ(files_in_use(), before + "; syzygy " + absolute(dir) + " (no tables)");
}

// kestrun.ini's syzygy_path: each folder read from the folder of the file when
// relative, a bad value refused with the old one kept.
TEST(SyzygySettings, KestrunIniReadsFoldersFromItsOwnFolder) {
    engine_init();
    const std::string dir = make_temp_dir();
    ASSERT_EQ(mkdir((dir + "/tables").c_str(), 0700), 0);
    write_file(dir + "/kestrun.ini", "syzygy_path tables:" + TABLES + "\nsyzygy_path tables:nowhere\nsyzygy_path tables::\n");
    syzygy_path[0] = '\0';
    const std::string out = capture_stdout([&] { read_config_file((dir + "/kestrun.ini").c_str()); });
    const std::string taken = absolute(dir + "/tables") + ":" + absolute(TABLES);
    EXPECT_NE(out.find("Syzygy path: " + taken + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Invalid syzygy_path value tables:nowhere in kestrun.ini (no such folder " + absolute(dir) +
                       "/nowhere), keeping " + taken + ".\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Invalid syzygy_path value tables:: in kestrun.ini (an empty folder name among the folders), "
                       "keeping " + taken + ".\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(std::string(syzygy_path), taken);
}

// ---- the engine with and without the library ----

// Without the library the engine says so once, however often the tables are
// set, and plays on.
TEST(SyzygyEngine, WithoutTheLibraryItSaysSoOnceAndPlays) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/kestrun.ini", "syzygy_library /no/such/libfathom.so.1\nsyzygy_path " + TABLES + "\n");
    UciSession uci("ownbook off", dir);
    ASSERT_TRUE(uci.ok) << uci.log();
    ASSERT_TRUE(uci.exchange("setoption name SyzygyPath value " + TABLES + "\nposition fen 8/8/8/8/8/2k5/8/KQ5r w - - 0 1\n"
                             "go depth 4\n",
                             "bestmove"))
        << uci.log();
    const std::string log = uci.log();
    const std::string missing = "info string No Syzygy tables: /no/such/libfathom.so.1 not found (Debian's package libfathom1)";
    EXPECT_EQ(log.find(missing), log.rfind(missing)) << log;
    EXPECT_NE(log.find(missing), std::string::npos) << log;
    EXPECT_NE(log.find("; syzygy " + absolute(TABLES) + " (no library)"), std::string::npos) << log;
    EXPECT_EQ(uci.lines.back().rfind("bestmove b1h1", 0), 0u) << log;
}

// Through the real binary: the library's own lines (here for a table cut
// short) come as info strings, standard error stays empty, the tables' line
// and the files in use say what is loaded, and a table win is shown as a
// score in centipawns above any evaluation, never as a mate.
TEST(SyzygyEngine, LibraryLinesAndTableWinsAsTheGuiReadsThem) {
    SKIP_WITHOUT_FATHOM();
    const std::string dir = make_temp_dir(), tables = dir + "/tables";
    ASSERT_EQ(mkdir(tables.c_str(), 0700), 0);
    for (const char *name : {"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz", "KQvKR.rtbw", "KQvKR.rtbz"})
        ASSERT_EQ(symlink((TABLES + "/" + name).c_str(), (tables + "/" + name).c_str()), 0);
    write_file(tables + "/KNvKN.rtbw", std::string(100, 'x'));   // cut short
    const std::string script =
        uci_prelude() +
        "> setoption name SyzygyPath value " + tables + "\n"
        "~ info string Syzygy library: Incomplete tablebase file KNvKN.*\n"
        "< info string Syzygy tables for up to 4 men in " + absolute(tables) + "\n"
        "> position fen 8/8/8/8/8/2k5/8/KQ5r w - - 0 1\n"
        "> go depth 3\n"
        "@ info depth 1 seldepth 1 multipv 1 score cp 29299 .* pv b1h1\n"
        "@ info depth 2 seldepth [0-9]+ multipv 1 score cp 29299 .* pv b1h1.*\n"
        "@ info depth 3 seldepth [0-9]+ multipv 1 score cp 29299 .* pv b1h1.*\n"
        "< bestmove b1h1\n"
        "> quit\n";
    const std::string failure = run_transcript_in(UCI_DIALECT, script);
    EXPECT_TRUE(failure.empty()) << failure;
}

// ---- threads ----

// Eight threads search 4- and 5-men positions over tables loaded afresh
// before every round: the library maps a table at its first probe without a
// lock, which crashed two or three threads meeting fresh tables at once in a
// quarter to two fifths of the runs.
TEST(Threads, SyzygyProbesFromEightThreads) {
    SKIP_WITHOUT_FATHOM();
    engine_init();
    const std::string dir = make_temp_dir();
    // two folders of the same tables: every round loads the other one afresh
    std::string folders[2] = {dir + "/a", dir + "/b"};
    const char *names[] = {"KQvKR", "KQvK", "KRvK", "KPvKP", "KPvK", "KBNvK", "KBvK", "KNvK", "KBBvKN", "KBBvK", "KBvKN"};
    for (const std::string &f : folders) {
        ASSERT_EQ(mkdir(f.c_str(), 0700), 0);
        for (const char *name : names)
            for (const char *suffix : {".rtbw", ".rtbz"}) {
                const std::string from = TABLES + "/" + name + suffix;
                if (access(from.c_str(), R_OK) == 0) {
                    ASSERT_EQ(symlink(from.c_str(), (f + "/" + name + suffix).c_str()), 0);
                }
            }
    }
    const char *positions[] = {
        "8/8/3k4/1K6/8/8/1rQ5/8 w - -",  "8/2K5/8/1Q6/8/8/k3r3/8 b - -",  "8/8/8/8/3pP3/8/8/k1K5 b - e3",
        "8/p2k4/8/5P2/8/8/6K1/8 b - -",  "8/8/8/8/8/1k4BK/8/4N3 w - -",   "B2n4/8/2K5/8/4k3/8/7B/8 w - -",
        "8/5BB1/3k4/n5K1/8/8/8/8 w - -", "8/7k/8/3B4/8/8/KB1n4/8 b - -",  "8/8/8/1B6/8/8/8/1KBk2n1 b - -",
        "8/8/2k5/8/2Pp4/8/8/4K3 b - c3", "1r6/8/8/3k4/8/8/2Q5/4K3 w - -", "8/1n6/8/3k4/8/2B5/2B5/4K3 b - -",
    };
    const int threads = 8;
    char reason[REASON_SIZE];
    ASSERT_EQ(set_search_threads(threads), 1);
    ASSERT_EQ(search_thread_count(), threads);
#ifdef KESTRUN_SANITIZED
    const int64_t nodes = 4000;
#else
    const int64_t nodes = 20000;
#endif
    const int rounds = 25, per_round = 8;
    int searches = 0;
    for (int round = 0; round < rounds; round++) {
        capture_stdout([&] { ASSERT_TRUE(set_syzygy_path(folders[round % 2].c_str(), reason)) << reason; });
        ASSERT_EQ(syzygy_men, 5);
        for (int i = 0; i < per_round; i++) {
            const char *fen = positions[(round * per_round + i) % (sizeof positions / sizeof positions[0])];
            set_up(fen, 0);
            static SearchLimits limits;
            limits = SearchLimits();
            limits.nodes = nodes;
            limits.mode = THINK;
            Move best = no_move;
            capture_stdout([&] { best = root_search(limits); });
            EXPECT_TRUE(is_legal_now(best)) << fen;
            searches++;
        }
    }
    EXPECT_EQ(searches, 200);
    ASSERT_EQ(set_search_threads(1), 1);
}

}  // namespace
