// The search with the bitbases: wins, losses and draws that the tables know
// show in the thinking line as the tables' scores, and the search plays
// towards the mate.
#include <dlfcn.h>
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

#include "tests/helpers/capture_stdout.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"
#include "tests/helpers/process.h"
#include "tests/helpers/skip.h"

namespace {

const std::string LIBRARY_DIR = std::string(KESTRUN_BUILD_DIR) + "/egbb/";
constexpr int SEARCH_DEPTH = 12;

// A fixed-depth search in THINK mode; returns the score of the last thinking line and the move.
int search_to_depth(int plies, const char *fen, std::string *out, Move *move) {
    setup_or_fail(fen);
    Move best = no_move;
    *out = capture_stdout([&] { best = root_search(depth_limits(plies)); });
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
    EXPECT_EQ(last_depth, plies) << *out;
    return last_score;
}

int search_to_depth_12(const char *fen, std::string *out, Move *move) {
    return search_to_depth(SEARCH_DEPTH, fen, out, move);
}

struct SearchCase {
    const char *fen;
    const char *what;
};

// The text the thinking line ends with for a score on the bitbases' scale.
std::string bitbase_text(int score) {
    char text[64];
    if (score > 0)
        snprintf(text, sizeof text, "(bitbase win in %d plies) \n", BITBASE_WIN_SCORE - score);
    else
        snprintf(text, sizeof text, "(bitbase loss in %d plies) \n", BITBASE_WIN_SCORE + score);
    return text;
}

TEST(BitbaseSearch, TableWinsAndDrawsReachTheThinkingLine) {
    SKIP_WITHOUT_BITBASE_LIBRARY();
    engine_init();
    snprintf(egbb_path, sizeof egbb_path, "%s", LIBRARY_DIR.c_str());
    EXPECT_EQ(capture_stdout(load_bitbases), "");
    ASSERT_EQ(bitbases_available, 1);

    // Wins: the search keeps asking the tables under a table win, so it finds
    // the tables' own distance to mate, says so in the thinking line, and
    // plays a move that brings the mate one ply nearer. A defender's loss is
    // shown as a loss; it may look longer than the tables' distance, where
    // the search has not found the winner's quickest answers.
    const char *decisive[] = {
        "8/8/8/3k4/8/8/8/R3K3 w - - 0 1",      // king and rook
        "8/8/8/8/2k5/8/8/3QK3 w - - 0 1",      // king and queen
        "8/3k4/8/8/8/8/7r/4K3 b - - 0 1",      // Black's rook
        "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1",     // a pawn to promote
        "8/8/8/3k4/8/8/8/R3K3 b - - 0 1",      // the defender to move
        "8/8/8/8/2k5/8/8/3QK3 b - - 0 1",
    };
    for (const char *fen : decisive) {
        setup_or_fail(fen);
        int table = probe_bitbase_position();
        ASSERT_TRUE(is_bitbase_score(table)) << fen << " " << table;
        std::string out;
        Move move;
        int score = search_to_depth_12(fen, &out, &move);
        const std::string text = bitbase_text(score);
        EXPECT_TRUE(out.size() >= text.size() && out.compare(out.size() - text.size(), text.size(), text) == 0)
            << fen << "\n" << out;
        ASSERT_EQ(make_move(move), 1) << fen;
        int after = probe_bitbase_position();
        unmake_move();
        if (table > 0) {
            EXPECT_EQ(score, table) << fen << "\n" << out;
            EXPECT_EQ(after, -(table + 1)) << fen << " then " << move.from << "-" << move.to;
        } else {
            EXPECT_TRUE(is_bitbase_score(score) && score >= table) << fen << "\n" << out;
            EXPECT_TRUE(is_bitbase_score(after) && after > 0) << fen << " then " << move.from << "-" << move.to;
        }
    }

    // A mate the search plays out scores above every table win: the queen
    // mates at once rather than take the knight into a won ending.
    {
        std::string out;
        Move move;
        int score = search_to_depth_12("7k/n7/5K2/8/8/8/8/6Q1 w - - 0 1", &out, &move);
        EXPECT_EQ(score, 32767 - 1) << out;
        EXPECT_EQ(move.from, 62) << out;
        EXPECT_EQ(move.to, 14) << out;
        EXPECT_EQ(out.find("bitbase"), std::string::npos) << out;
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
        EXPECT_EQ(out.find("bitbase"), std::string::npos) << out;
    }
    unload_bitbases();
}

// How the search scores what the tables say, with the stand-in library: a win
// found at a node counts one ply less per ply from the root, a loss one ply
// more, so that the nearest win and the farthest loss are preferred. The
// stand-in answers a win for one side to move and a loss for the other.
TEST(BitbaseSearch, TableWinsAndLossesCountTheirDistanceFromTheRoot) {
    engine_init();
    snprintf(egbb_path, sizeof egbb_path, "%s", (std::string(KESTRUN_BUILD_DIR) + "/fake_egbb/").c_str());
    EXPECT_EQ(capture_stdout(load_bitbases), "");
    ASSERT_EQ(bitbases_available, 1);
    auto set_results = reinterpret_cast<void (*)(int, int)>(dlsym(egbb_handle, "fake_egbb_set_probe_results"));
    ASSERT_NE(set_results, nullptr);
    const int TABLE = BITBASE_WIN_SCORE - 20;
    struct Case {
        const char *fen;
        int white_to_move, black_to_move;   // what the tables say
        int score;                          // the root's score at depth 3
    };
    // Each side may take a rook at once: the position after it is asked at
    // ply 1. After a quiet move the tables are asked at ply 2 (two thirds of
    // the depth), with the root's side to move again.
    const Case cases[] = {
        {"8/8/8/3k4/8/8/r7/R3K3 w - - 0 1", TABLE, -TABLE, TABLE - 1},    // the loser to move after the capture
        {"8/8/8/3k4/8/8/r7/R3K3 b - - 0 1", -TABLE, TABLE, TABLE - 1},
        {"8/8/8/3k4/8/8/r7/R3K3 w - - 0 1", -TABLE, TABLE, -(TABLE - 2)},  // the root side loses, as late as it can
        {"8/8/8/3k4/8/8/r7/R3K3 b - - 0 1", TABLE, -TABLE, -(TABLE - 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + (c.score > 0 ? " (a win)" : " (a loss)"));
        set_results(c.white_to_move, c.black_to_move);
        std::string out;
        Move move;
        EXPECT_EQ(search_to_depth(3, c.fen, &out, &move), c.score) << out;
        const std::string text = bitbase_text(c.score);
        EXPECT_TRUE(out.size() >= text.size() && out.compare(out.size() - text.size(), text.size(), text) == 0)
            << out;
    }
    unload_bitbases();
}

// The real engine in protocol mode: a run directory laid out by the set-up
// piece loads the library without a word, a directory without it says so once,
// and the release step at quit leaves nothing behind (the sanitizer build
// fails the exit status on a leak).
TEST(BitbaseSearch, EngineLoadsTheLibraryInProtocolMode) {
    SKIP_WITHOUT_BITBASE_LIBRARY();
    std::string run = make_temp_dir();
    ASSERT_TRUE(lay_out_bitbases(run));
    // no quit: it would end the search at once; the end of input waits for the move
    const std::string input = "xboard\nprotover 2\npost\nsetboard 8/8/8/3k4/8/8/8/R3K3 w - - 0 1\nsd 12\ngo\n";
    RunResult with = run_program(KESTRUN_BINARY, "", input, run);
    EXPECT_EQ(with.status, 0);
    EXPECT_EQ(with.output.find("EgbbProbe not Loaded!"), std::string::npos) << with.output;
    bool win_shown = false, moved = false;
    for (const std::string &line : split_lines(with.output)) {
        int depth, score, centis;
        long long nodes;
        if (sscanf(line.c_str(), "%d %d %d %lld", &depth, &score, &centis, &nodes) == 4 && depth == SEARCH_DEPTH)
            win_shown = is_bitbase_score(score) && score > 0;
        if (line.rfind("move ", 0) == 0) moved = true;
    }
    EXPECT_TRUE(win_shown) << with.output;
    EXPECT_TRUE(moved) << with.output;

    RunResult without = run_program(KESTRUN_BINARY, "", "xboard\nquit\n", make_temp_dir());
    EXPECT_EQ(without.status, 0);
    size_t first = without.output.find("EgbbProbe not Loaded!\n");
    ASSERT_NE(first, std::string::npos) << without.output;
    EXPECT_EQ(without.output.find("EgbbProbe not Loaded!", first + 1), std::string::npos) << without.output;
}

}  // namespace
