// The search with the bitbases: mates and draws that the tables know show in
// the thinking line as the tables' scores.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bitbases/egbb.h"
#include "board/makemove.h"
#include "board/position.h"
#include "frontend/config.h"
#include "search/root.h"
#include "search/timecontrol.h"

#include "capture_stdout.h"
#include "support.h"

namespace {

const std::string LIBRARY_DIR = std::string(KESTRUN_BUILD_DIR) + "/egbb/";
constexpr int SEARCH_DEPTH = 12;
constexpr int MATE_SCORE_BOUND = 32512;

// "sd 12" in THINK mode; returns the score of the last thinking line and the move.
int search_to_depth_12(const char *fen, std::string *out, Move *move) {
    setup_or_fail(fen);
    search_mode = THINK;
    max_depth = SEARCH_DEPTH;
    move_time_ms = UNLIMITED_TIME_MS;
    moves_to_go = 1;
    Move best = no_move;
    *out = capture_stdout([&] { best = root_search(); });
    EXPECT_FALSE(is_no_move(best)) << fen;
    *move = best;
    int last_score = -99999, last_depth = 0;
    for (const std::string &line : split_lines(*out)) {
        int depth, score, centis;
        long long nodes;
        if (sscanf(line.c_str(), "%d %d %d %lld", &depth, &score, &centis, &nodes) == 4 && depth > 0) {
            last_depth = depth;
            last_score = score;
        }
    }
    EXPECT_EQ(last_depth, SEARCH_DEPTH) << *out;
    return last_score;
}

struct SearchCase {
    const char *fen;
    const char *what;
};

TEST(BitbaseSearch, MatesAndDrawsTheTablesKnowReachTheThinkingLine) {
    engine_init();
    snprintf(egbb_path, sizeof egbb_path, "%s", LIBRARY_DIR.c_str());
    EXPECT_EQ(capture_stdout(load_bitbases), "");
    ASSERT_EQ(bitbases_available, 1);

    // Wins: the last line shows a mate score, never a mate nearer than the
    // tables know, and the move keeps the win. (Once the window is in the mate
    // range the search stops asking the tables, so the distance it shows may be
    // longer than the true one.)
    const char *wins[] = {
        "8/8/8/3k4/8/8/8/R3K3 w - - 0 1",      // king and rook
        "8/8/8/8/2k5/8/8/3QK3 w - - 0 1",      // king and queen
        "8/3k4/8/8/8/8/7r/4K3 b - - 0 1",      // Black's rook
    };
    for (const char *fen : wins) {
        setup_or_fail(fen);
        int table = probe_bitbase_position();
        ASSERT_GT(table, MATE_SCORE_BOUND) << fen;
        std::string out;
        Move move;
        int score = search_to_depth_12(fen, &out, &move);
        EXPECT_GT(score, MATE_SCORE_BOUND) << fen << "\n" << out;
        EXPECT_LE(score, table) << fen << "\n" << out;
        ASSERT_EQ(make_move(move), 1) << fen;
        int after = probe_bitbase_position();
        EXPECT_TRUE(after < 0 && after != BITBASE_NO_INFO) << fen << " then " << move.from << "-" << move.to;
        unmake_move();
    }

    // Draws the search alone could not prove at this depth score 0.
    const char *draws[] = {
        "k7/8/1K6/P7/8/8/8/8 w - - 0 1",       // rook pawn, defender in the corner
        "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",     // the defender in front of the pawn
    };
    for (const char *fen : draws) {
        std::string out;
        Move move;
        EXPECT_EQ(search_to_depth_12(fen, &out, &move), 0) << fen << "\n" << out;
    }
    unload_bitbases();
}

// The real engine in protocol mode: a run directory laid out by the set-up
// piece loads the library without a word, a directory without it says so once,
// and the release step at quit leaves nothing behind (the sanitizer build
// fails the exit status on a leak).
TEST(BitbaseSearch, EngineLoadsTheLibraryInProtocolMode) {
    std::string run = make_temp_dir();
    std::string command = std::string("KESTRUN_TOP='") + KESTRUN_SOURCE_DIR + "' KESTRUN_BUILD='" + KESTRUN_BUILD_DIR +
                          "' KESTRUN_RUN='" + run + "' bash '" + KESTRUN_SOURCE_DIR +
                          "/scripts/rundir.d/40-bitbases.sh'";
    ASSERT_EQ(system(command.c_str()), 0);
    const std::string input = "xboard\nprotover 2\npost\nsetboard 8/8/8/3k4/8/8/8/R3K3 w - - 0 1\nsd 12\ngo\nquit\n";
    RunResult with = run_program(KESTRUN_BINARY, "", input, run);
    EXPECT_EQ(with.status, 0);
    EXPECT_EQ(with.output.find("EgbbProbe not Loaded!"), std::string::npos) << with.output;
    bool mate_shown = false, moved = false;
    for (const std::string &line : split_lines(with.output)) {
        int depth, score, centis;
        long long nodes;
        if (sscanf(line.c_str(), "%d %d %d %lld", &depth, &score, &centis, &nodes) == 4 && depth == SEARCH_DEPTH)
            mate_shown = score > MATE_SCORE_BOUND;
        if (line.rfind("move ", 0) == 0) moved = true;
    }
    EXPECT_TRUE(mate_shown) << with.output;
    EXPECT_TRUE(moved) << with.output;

    RunResult without = run_program(KESTRUN_BINARY, "", "xboard\nquit\n", make_temp_dir());
    EXPECT_EQ(without.status, 0);
    size_t first = without.output.find("EgbbProbe not Loaded!\n");
    ASSERT_NE(first, std::string::npos) << without.output;
    EXPECT_EQ(without.output.find("EgbbProbe not Loaded!", first + 1), std::string::npos) << without.output;
}

}  // namespace
