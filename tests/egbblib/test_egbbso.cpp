// The bitbase library built over the Gaviota tablebases, loaded and probed
// through the engine's own loader.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bitbases/egbb.h"
#include "board/attack.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "frontend/config.h"

#include "tests/helpers/capture_stdout.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"
#include "tests/helpers/process.h"
#include "tests/helpers/skip.h"

namespace {

const std::string LIBRARY_DIR = std::string(KESTRUN_BUILD_DIR) + "/egbb/";

constexpr int WIN = BITBASE_WIN_SCORE;   // a win in N plies is WIN - N, a loss -(WIN - N)

// Loads the library and returns what loading printed.
std::string load_real_library() {
    engine_init();
    snprintf(egbb_path, sizeof egbb_path, "%s", LIBRARY_DIR.c_str());
    return capture_stdout(load_bitbases);
}

int probe(const char *fen) {
    setup_or_fail(fen);
    return probe_bitbase_position();
}

struct Known {
    const char *fen;
    int score;   // exact, or for WIN_SOME / LOSS_SOME only the kind
};
constexpr int WIN_SOME = 1;
constexpr int LOSS_SOME = -1;

const Known KNOWN[] = {
    // king and queen: mate in one, mated after one forced king move, mated now
    {"7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", WIN - 1},
    {"7k/8/6K1/8/8/8/8/1Q6 b - - 0 1", -(WIN - 2)},
    {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", -WIN},
    {"1q6/8/8/8/8/6k1/8/7K b - - 0 1", WIN - 1},
    {"1q6/8/8/8/8/6k1/8/7K w - - 0 1", -(WIN - 2)},
    // king and rook
    {"k7/8/1K6/8/8/8/8/7R w - - 0 1", WIN - 1},
    {"k7/8/1K6/8/8/8/8/7R b - - 0 1", -(WIN - 2)},
    {"7r/8/8/8/8/1k6/8/K7 b - - 0 1", WIN - 1},
    {"7r/8/8/8/8/1k6/8/K7 w - - 0 1", -(WIN - 2)},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", WIN_SOME},
    {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", LOSS_SOME},
    // king and pawn: the king on the sixth rank in front of its pawn wins whoever moves
    {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", WIN_SOME},
    {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", LOSS_SOME},
    {"8/8/8/8/4p3/4k3/8/4K3 b - - 0 1", WIN_SOME},
    {"8/8/8/8/4p3/4k3/8/4K3 w - - 0 1", LOSS_SOME},
    // draws: rook pawn with the defender in the corner, stalemate, the defender in front
    {"k7/8/1K6/P7/8/8/8/8 w - - 0 1", 0},
    {"k7/8/1K6/P7/8/8/8/8 b - - 0 1", 0},
    {"8/8/8/8/p7/1k6/8/K7 b - - 0 1", 0},
    {"4k3/4P3/4K3/8/8/8/8/8 b - - 0 1", 0},
    {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", 0},
    // lone minor pieces and bare kings cannot win
    {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 0},
    {"4k3/8/8/8/8/8/8/1N2K3 b - - 0 1", 0},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
};

TEST(GaviotaBitbases, KnownPositionsScoreForTheSideToMove) {
    SKIP_WITHOUT_BITBASE_LIBRARY();
    EXPECT_EQ(load_real_library(), "");   // standard output belongs to the GUI
    ASSERT_EQ(bitbases_available, 1);
    for (const Known &k : KNOWN) {
        int score = 0;
        EXPECT_EQ(capture_stdout([&] { score = probe(k.fen); }), "") << k.fen;
        if (k.score == WIN_SOME)
            EXPECT_TRUE(score > WIN - 100 && score < WIN) << k.fen << " gave " << score;
        else if (k.score == LOSS_SOME)
            EXPECT_TRUE(score < -(WIN - 100) && score > -WIN) << k.fen << " gave " << score;
        else
            EXPECT_EQ(score, k.score) << k.fen;
    }
    unload_bitbases();
    // Closed for good: the library and the tables it held are gone (the
    // sanitizer build also checks that nothing it allocated is left over).
    EXPECT_EQ(dlopen((LIBRARY_DIR + "egbbso.so").c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(probe_bitbase_position(), BITBASE_NO_INFO);
}

TEST(GaviotaBitbases, MissingTablesAndIllegalPositionsGiveNoInformation) {
    SKIP_WITHOUT_BITBASE_LIBRARY();
    load_real_library();
    ASSERT_EQ(bitbases_available, 1);
    const char *no_table[] = {
        "4k3/8/8/8/8/8/r7/3QK3 w - - 0 1",       // four men: only the 3-men tables are installed
        "4k3/8/8/8/8/8/rP6/3RK3 b - - 0 1",      // five men
        "4k3/8/8/8/8/8/rPP5/3RK3 w - - 0 1",     // six men never reach the library
    };
    for (const char *fen : no_table) EXPECT_EQ(probe(fen), BITBASE_NO_INFO) << fen;
    // Nonsense from a caller is refused, not looked up.
    const int nonsense[][9] = {
        {2, 4, 60, 0, 0, 0, 0, 0, 0},      // no such player
        {0, 4, 4, 2, 3, 0, 0, 0, 0},       // kings on one square
        {0, 4, 60, 2, 64, 0, 0, 0, 0},     // off the board
        {0, 4, 60, 7, 20, 0, 0, 0, 0},     // no such piece
        {0, 4, 60, 2, 20, 3, 20, 0, 0},    // two men on one square
        {0, 4, 60, 6, 60, 0, 0, 0, 0},     // a pawn on the eighth rank
        {0, 46, 63, 2, 0, 0, 0, 0, 0},     // White to move with the black king in check
    };
    for (const auto &a : nonsense)
        EXPECT_EQ(probe_bitbase(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]), BITBASE_NO_INFO);
    unload_bitbases();
}

// Every placement of the three-men endings, in the library's own terms: the
// colour-flipped and the file-mirrored positions score alike, and the longest
// wins are the known ones (mate in 10, 16 and 28 moves).
TEST(GaviotaBitbases, ThreeMenTablesAreSymmetricWithTheKnownLongestMates) {
    SKIP_WITHOUT_BITBASE_LIBRARY();
    load_real_library();
    ASSERT_EQ(bitbases_available, 1);
    struct Ending {
        int white_code;
        int longest_plies;
    };
    constexpr int BLACK_OFFSET = 6;
    const Ending endings[] = {{2, 19}, {3, 31}, {6, 55}};   // queen, rook, pawn
    for (const Ending &e : endings) {
        int longest = 0, mismatches = 0, black_wins = 0, decisive = 0;
        for (int wk = 0; wk < 64; wk++)
            for (int bk = 0; bk < 64; bk++)
                for (int sq = 0; sq < 64; sq++)
                    for (int player = 0; player < 2; player++) {
                        int v = probe_bitbase(player, wk, bk, e.white_code, sq, 0, 0, 0, 0);
                        int flipped = probe_bitbase(1 - player, bk ^ 56, wk ^ 56, e.white_code + BLACK_OFFSET,
                                                    sq ^ 56, 0, 0, 0, 0);
                        int mirrored = probe_bitbase(player, wk ^ 7, bk ^ 7, e.white_code, sq ^ 7, 0, 0, 0, 0);
                        if (v != flipped || v != mirrored) mismatches++;
                        if (v == BITBASE_NO_INFO || v == 0) continue;
                        decisive++;
                        bool white_wins = (v > 0) == (player == 0);
                        if (!white_wins) black_wins++;
                        if (v > 0 && WIN - v > longest) longest = WIN - v;
                    }
        EXPECT_EQ(mismatches, 0) << "code " << e.white_code;
        EXPECT_EQ(black_wins, 0) << "code " << e.white_code;
        EXPECT_GT(decisive, 100000) << "code " << e.white_code;
        EXPECT_EQ(longest, e.longest_plies) << "code " << e.white_code;
    }
    unload_bitbases();
}

// The run directory laid out by ./run.sh holds the library and the tables
// where the default setting "./egbb/" finds them.
TEST(GaviotaBitbases, RunDirectoryServesTheDefaultPath) {
    SKIP_WITHOUT_BITBASE_LIBRARY();
    std::string run = make_temp_dir();
    ASSERT_TRUE(lay_out_bitbases(run));
    for (const char *file : {"egbbso.so", "kqk.gtb.cp4", "krk.gtb.cp4", "kpk.gtb.cp4"})
        EXPECT_EQ(access((run + "/egbb/" + file).c_str(), R_OK), 0) << file;

    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(run.c_str()), 0);
    engine_init();
    snprintf(egbb_path, sizeof egbb_path, "%s", "./egbb/");
    EXPECT_EQ(capture_stdout(load_bitbases), "");
    ASSERT_EQ(bitbases_available, 1);
    EXPECT_EQ(probe("k7/8/1K6/8/8/8/8/7R w - - 0 1"), WIN - 1);
    unload_bitbases();
    EXPECT_EQ(chdir(previous), 0);
}

// A table cut short, empty or of random bytes in the library's own folder is
// left out with one line, and the same table of the system's folder answers
// in its place: the reader never sees the damaged one (it crashed on it).
TEST(GaviotaBitbases, DamagedTablesAreLeftOutWithOneLineEach) {
    SKIP_WITHOUT_BITBASE_LIBRARY();
    const std::string run = make_temp_dir();
    ASSERT_TRUE(lay_out_bitbases(run));
    // the run directory links the system's tables: the link goes, never the table it names
    const std::string table = run + "/egbb/kqk.gtb.cp4";
    const std::string sound = read_file(table);
    ASSERT_EQ(unlink(table.c_str()), 0);
    std::string noise(20000, '\0');
    unsigned seed = 7;
    for (char &c : noise) c = char((seed = seed * 1103515245u + 12345u) >> 16);
    struct Case {
        std::string bytes;
        const char *reason;
    };
    const Case cases[] = {
        {"", "empty"},
        {sound.substr(0, 16), "shorter than its header"},
        {sound.substr(0, sound.size() - 100), "cut short"},
        {noise, "not a table of this kind"},
    };
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(run.c_str()), 0);
    engine_init();
    for (const Case &c : cases) {
        write_file(table, c.bytes);
        snprintf(egbb_path, sizeof egbb_path, "%s", "./egbb/");
        EXPECT_EQ(capture_stdout(load_bitbases),
                  std::string("Damaged bitbase table left out: ./egbb/kqk.gtb.cp4 (") + c.reason + ")\n");
        ASSERT_EQ(bitbases_available, 1);
        EXPECT_EQ(probe("7k/8/6K1/8/8/8/8/1Q6 w - - 0 1"), WIN - 1) << c.reason;
        // said once: a restart (a new cache size, a new folder) does not repeat it
        EXPECT_EQ(capture_stdout(restart_bitbases), "") << c.reason;
        EXPECT_EQ(probe("7k/8/6K1/8/8/8/8/1Q6 b - - 0 1"), -(WIN - 2)) << c.reason;
        unload_bitbases();
    }
    // a FIFO in a table's place is never waited on
    ASSERT_EQ(unlink(table.c_str()), 0);
    ASSERT_EQ(mkfifo(table.c_str(), 0600), 0);
    EXPECT_EQ(capture_stdout(load_bitbases),
              "Damaged bitbase table left out: ./egbb/kqk.gtb.cp4 (not a regular file)\n");
    EXPECT_EQ(probe("7k/8/6K1/8/8/8/8/1Q6 w - - 0 1"), WIN - 1);
    unload_bitbases();
    EXPECT_EQ(chdir(previous), 0);
}

// A tables folder of a name longer than the reader's buffer for a table's
// name is not handed to it (it wrote past the buffer): the line says so, and
// the system's tables answer.
TEST(GaviotaBitbases, TablesFolderTooLongForTheReaderIsPassedOver) {
    SKIP_WITHOUT_BITBASE_LIBRARY();
    std::string deep = make_temp_dir();
    while (deep.size() < 1500) deep += "/" + std::string(200, 't');
    ASSERT_EQ(system(("mkdir -p '" + deep + "'").c_str()), 0);
    engine_init();
    snprintf(egbb_path, sizeof egbb_path, "%s", LIBRARY_DIR.c_str());
    snprintf(egbb_tables_path, sizeof egbb_tables_path, "%s/", deep.c_str());
    EXPECT_EQ(capture_stdout(load_bitbases),
              "Bitbase tables folder " + deep + "/ not read: its name is longer than 1000 characters.\n");
    ASSERT_EQ(bitbases_available, 1);
    EXPECT_EQ(probe("7k/8/6K1/8/8/8/8/1Q6 w - - 0 1"), WIN - 1);
    unload_bitbases();
    egbb_tables_path[0] = '\0';
}

// The engine itself, with an empty 4-men table where each of the three ways
// to the tables finds it: the bitbase folder, xboard's egtpath and UCI's
// GaviotaTbPath. It says so once and plays its move.
TEST(GaviotaBitbases, EnginePlaysOnBesideAnEmptyTable) {
    SKIP_WITHOUT_BITBASE_LIBRARY();
    const std::string run = make_temp_dir();
    ASSERT_TRUE(lay_out_bitbases(run));
    write_file(run + "/egbb/kqkr.gtb.cp4", "");
    const std::string tables = make_temp_dir();
    write_file(tables + "/kqkr.gtb.cp4", "");
    const std::string position = "position fen 8/8/4k3/8/8/2r5/8/3QK3 w - - 0 1\ngo depth 6\n";
    struct Route {
        const char *what;
        std::string input;
        std::string line;
    };
    const Route routes[] = {
        {"bitbase folder", "uci\n" + position + "isready\nquit\n",
         "info string Damaged bitbase table left out: ./egbb/kqkr.gtb.cp4 (empty)"},
        {"egtpath", "xboard\nprotover 2\negtpath gaviota " + tables + "\nsetboard 8/8/4k3/8/8/2r5/8/3QK3 w - - 0 1\n"
                    "sd 6\ngo\n",   // the end of input lets the move come first
         "Damaged bitbase table left out: " + tables + "/kqkr.gtb.cp4 (empty)"},
        {"GaviotaTbPath", "uci\nsetoption name GaviotaTbPath value " + tables + "\n" + position + "isready\nquit\n",
         "info string Damaged bitbase table left out: " + tables + "/kqkr.gtb.cp4 (empty)"},
    };
    for (const Route &r : routes) {
        RunResult result = run_program(KESTRUN_BINARY, engine_args("ownbook off"), r.input, run);
        EXPECT_EQ(result.status, 0) << r.what << ":\n" << result.output;
        const std::vector<std::string> lines = split_lines(result.output);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), r.line), 1) << r.what << ":\n" << result.output;
        const bool moved = result.output.find("\nbestmove ") != std::string::npos ||
                           result.output.find("\nmove ") != std::string::npos;
        EXPECT_TRUE(moved) << r.what << ":\n" << result.output;
    }
}

// Distance to mate must agree with the moves: a win in N plies has a move to a
// loss in N - 1 and none to anything better, a loss in N plies has its best
// move to a win in N - 1, a draw has a drawing move and none that wins. This
// runs the whole chain (the engine's moves, its conversion for the probe, the
// library's reading of the tables) on a sample of positions of every 3-men
// ending, promotions to each piece included.
int value_after_moves() {
    Move list[MAX_MOVES];
    int count = generate_moves(list);
    int best = -WIN - 1, legal = 0;
    for (int i = 0; i < count; i++) {
        if (!make_move(list[i])) continue;
        legal++;
        int child = probe_bitbase_position();
        unmake_move();
        if (child == BITBASE_NO_INFO) return BITBASE_NO_INFO;
        // one ply further from the mate, seen from the other side
        int mine = child > 0 ? -(child - 1) : child < 0 ? -(child + 1) : 0;
        if (mine > best) best = mine;
    }
    if (legal > 0) return best;
    int king = side == WHITE ? white_king_sq : black_king_sq;
    return is_attacked(king, side) ? -WIN : 0;   // mated, or stalemate
}

TEST(GaviotaBitbases, DistancesAgreeWithTheMoves) {
    SKIP_WITHOUT_BITBASE_LIBRARY();
    load_real_library();
    ASSERT_EQ(bitbases_available, 1);
    const char pieces[] = {'Q', 'R', 'P', 'B', 'N', 'q', 'r', 'p'};
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) & 0x7fff);
    };
    int checked = 0, decisive = 0;
    for (char man : pieces) {
        for (int tries = 0; tries < 400; tries++) {
            char board[64];
            memset(board, 0, sizeof board);
            int wk = next() % 64, bk = next() % 64, sq = next() % 64;
            if (wk == bk || sq == wk || sq == bk) continue;
            board[wk] = 'K';
            board[bk] = 'k';
            board[sq] = man;
            std::string fen;
            for (int row = 0; row < 8; row++) {
                int gap = 0;
                for (int file = 0; file < 8; file++) {
                    char c = board[row * 8 + file];
                    if (!c) { gap++; continue; }
                    if (gap) fen += char('0' + gap);
                    gap = 0;
                    fen += c;
                }
                if (gap) fen += char('0' + gap);
                if (row < 7) fen += '/';
            }
            fen += next() % 2 ? " w - - 0 1" : " b - - 0 1";
            if (!setup_position(fen.c_str())) continue;   // kings touching, pawn on an end rank, side not to move in check
            int table = probe_bitbase_position();
            ASSERT_NE(table, BITBASE_NO_INFO) << fen;
            EXPECT_EQ(value_after_moves(), table) << fen;
            checked++;
            if (table != 0) decisive++;
        }
    }
    EXPECT_GT(checked, 2000);
    EXPECT_GT(decisive, 800);
    unload_bitbases();
}

}  // namespace
