// Analysis over UCI against the real binary, as GUIs show it: several lines,
// mates the tables know, the figures beside the score, and the book left
// alone while analysing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/helpers/files.h"
#include "tests/helpers/book.h"
#include "tests/helpers/uci.h"

namespace {

// The score of an info line on one scale: centipawns, or a mate far above
// every evaluation (a quicker mate higher, a quicker loss lower).
long long comparable_score(const std::string &line) {
    long long cp = info_figure(line, "cp");
    size_t mate = line.find(" score mate ");
    if (mate == std::string::npos) return cp;
    long long n = atoll(line.c_str() + mate + 12);
    return n > 0 ? 1000000 - n : -1000000 - n;
}

// The word after "pv".
std::string first_move(const std::string &line) {
    size_t at = line.find(" pv ");
    if (at == std::string::npos) return "";
    return line.substr(at + 4, line.find(' ', at + 4) - at - 4);
}

// The info lines with a variation: not the currmove lines, which come once a
// search has run a second (in a slow build also in the shorter searches here).
std::vector<std::string> variation_lines(const std::vector<std::string> &lines) {
    std::vector<std::string> out;
    for (const std::string &l : lines)
        if (l.rfind("info depth ", 0) == 0 && l.find(" pv ") != std::string::npos) out.push_back(l);
    return out;
}

struct MultiPvCase {
    const char *position;
    int lines_asked;
    int threads;
    int lines_expected;   // fewer when the root has fewer moves
};

const MultiPvCase MULTI_PV_CASES[] = {
    {"startpos", 1, 1, 1},
    {"startpos moves e2e4", 3, 1, 3},
    {"startpos moves d2d4 d7d5", 3, 3, 3},
    {"fen r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 3, 1, 3},   // a mate among them
    {"fen k7/8/8/8/8/8/6P1/K7 w - - 0 1", 16, 1, 5},                   // five legal moves
    {"fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves h1h8 e8e7", 16, 2, 16},
};

// The reports of a search, each the lines numbered 1, 2, ... in a row.
std::vector<std::vector<std::string>> reports(const std::vector<std::string> &lines) {
    std::vector<std::vector<std::string>> out;
    for (const std::string &l : variation_lines(lines)) {
        if (info_figure(l, "multipv") == 1 || out.empty()) out.emplace_back();
        out.back().push_back(l);
    }
    return out;
}

// Every report holds each line once, numbered in order, with distinct first
// moves; each iteration ends in a report of all its lines at its depth, from
// best to worst score; bestmove is the last report's first move. (A long
// iteration also reports its lines as they come, with the depth before for
// those not searched yet.)
TEST(UciAnalysis, MultiPvReportsTheBestLinesInOrder) {
    constexpr int DEPTH = 6;
    for (const MultiPvCase &c : MULTI_PV_CASES) {
        SCOPED_TRACE(std::string(c.position) + " MultiPV " + std::to_string(c.lines_asked));
        UciSession u;
        ASSERT_TRUE(u.ok) << u.log();
        ASSERT_TRUE(u.exchange("setoption name MultiPV value " + std::to_string(c.lines_asked) +
                                   "\nsetoption name Threads value " + std::to_string(c.threads) +
                                   "\nposition " + c.position + "\ngo depth " + std::to_string(DEPTH) + "\n",
                               "bestmove"))
            << u.log();
        std::set<int> whole_depths;   // iterations with a report of all lines at their depth
        for (const std::vector<std::string> &report : reports(u.lines)) {
            ASSERT_EQ(report.size(), size_t(c.lines_expected)) << u.log();
            std::set<std::string> moves, depths;
            for (size_t i = 0; i < report.size(); i++) {
                EXPECT_TRUE(is_uci_thinking_line(report[i])) << report[i];
                EXPECT_EQ(info_figure(report[i], "multipv"), (long long)(i + 1)) << report[i];
                moves.insert(first_move(report[i]));
                depths.insert(std::to_string(info_figure(report[i], "depth")));
            }
            EXPECT_EQ(moves.size(), report.size()) << u.log();
            if (depths.size() > 1 || report[0].find(" lowerbound ") != std::string::npos) continue;
            whole_depths.insert(int(info_figure(report[0], "depth")));
            for (size_t i = 1; i < report.size(); i++)
                EXPECT_GE(comparable_score(report[i - 1]), comparable_score(report[i])) << report[i];
        }
        for (int d = 1; d <= DEPTH; d++) EXPECT_TRUE(whole_depths.count(d)) << d << u.log();
        const std::vector<std::string> last = reports(u.lines).back();
        EXPECT_EQ(u.lines.back().substr(0, 13), "bestmove " + first_move(last[0])) << u.log();
    }
}

// With several lines the moves the GUI restricts the search to are the only
// lines, and a stop in the middle of an iteration still reports distinct moves.
TEST(UciAnalysis, MultiPvWithSearchmovesAndStop) {
    UciSession u;
    ASSERT_TRUE(u.ok) << u.log();
    ASSERT_TRUE(u.exchange("setoption name MultiPV value 4\nposition startpos\n"
                           "go depth 5 searchmoves a2a3 g1f3\n",
                           "bestmove"))
        << u.log();
    for (const std::string &l : variation_lines(u.lines)) {
        EXPECT_LE(info_figure(l, "multipv"), 2) << l;
        EXPECT_TRUE(first_move(l) == "a2a3" || first_move(l) == "g1f3") << l;
    }
    ASSERT_TRUE(u.exchange("position startpos moves e2e4 e7e5\ngo infinite\n", "info depth 3")) << u.log();
    ASSERT_TRUE(u.exchange("stop\n", "bestmove")) << u.log();
    // the report the stop left: one block numbered 1, 2, ... with distinct moves
    std::vector<std::string> info = variation_lines(u.lines);
    std::vector<std::string> block;
    for (auto l = info.rbegin(); l != info.rend(); ++l) {
        if (l->find(" multipv ") == std::string::npos) continue;
        block.insert(block.begin(), *l);
        if (info_figure(*l, "multipv") == 1) break;
    }
    std::set<std::string> moves;
    for (size_t i = 0; i < block.size(); i++) {
        EXPECT_EQ(info_figure(block[i], "multipv"), (long long)(i + 1)) << u.log();
        moves.insert(first_move(block[i]));
    }
    EXPECT_EQ(moves.size(), block.size()) << u.log();
}

#ifdef KESTRUN_BITBASE_LIBRARY
// A win the tables know is a mate in moves with the sign of the side to move,
// whether the search or the tables found it; the hits are counted.
TEST(UciAnalysis, TableWinsAreMates) {
    std::string dir = make_temp_dir();
    write_file(dir + "/kestrun.ini", "ownbook off\npath " + std::string(KESTRUN_BUILD_DIR) + "/egbb/\n");
    UciSession u("", dir);
    ASSERT_TRUE(u.ok) << u.log();
    struct Case {
        const char *fen;
        bool win;
    } cases[] = {
        {"8/8/8/4k3/8/8/8/K6R w - - 0 1", true},
        {"8/8/8/4k3/8/8/8/K6R b - - 0 1", false},
        {"8/8/8/8/3q4/2k5/8/K7 b - - 0 1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(u.exchange(std::string("position fen ") + c.fen + "\ngo depth 6\n", "bestmove")) << u.log();
        std::vector<std::string> info = variation_lines(u.lines);
        ASSERT_FALSE(info.empty());
        const std::string &last = info.back();
        size_t mate = last.find(" score mate ");
        ASSERT_NE(mate, std::string::npos) << last;
        long long n = atoll(last.c_str() + mate + 12);
        if (c.win) {
            EXPECT_TRUE(n >= 1 && n <= 16) << last;
        } else {
            EXPECT_TRUE(n <= -1 && n >= -16) << last;
        }
        EXPECT_GT(info_figure(last, "tbhits"), 0) << last;
    }
    // go mate N ends at a table mate as at a searched one
    ASSERT_TRUE(u.exchange("position fen 8/8/8/4k3/8/8/8/K6R w - - 0 1\ngo mate 20\n", "bestmove")) << u.log();
}
#endif

// seldepth at least the depth reached in some line, hashfull in per mille of
// the table (a small table fills), tbhits 0 without tables, and once a
// search has run a second the move being searched.
TEST(UciAnalysis, InfoFiguresBesideTheScore) {
    UciSession u;
    ASSERT_TRUE(u.ok) << u.log();
    ASSERT_TRUE(u.exchange("setoption name Hash value 1\nposition startpos\ngo depth 8\n", "bestmove")) << u.log();
    std::vector<std::string> info = variation_lines(u.lines);
    ASSERT_FALSE(info.empty());
    long long most_seldepth = 0;
    for (const std::string &l : info) {
        EXPECT_GE(info_figure(l, "seldepth"), info_figure(l, "depth")) << l;
        most_seldepth = std::max(most_seldepth, info_figure(l, "seldepth"));
        EXPECT_EQ(info_figure(l, "tbhits"), 0) << l;
        EXPECT_LE(info_figure(l, "hashfull"), 1000) << l;
    }
    EXPECT_GT(most_seldepth, 8) << u.log();
    EXPECT_GT(info_figure(info.back(), "hashfull"), 0) << info.back();

    ASSERT_TRUE(u.exchange("position startpos moves e2e4\ngo infinite\n", "info depth 1 ")) << u.log();
    // read on until a currmove line has come
    std::vector<std::string> seen;
    bool currmove = false;
    std::string line;
    while (!currmove && session_read_line(u.s, line, transcript_timeout_ms())) {
        seen.push_back(line);
        currmove = line.find(" currmove ") != std::string::npos;
    }
    ASSERT_TRUE(currmove) << u.log();
    EXPECT_TRUE(is_uci_thinking_line(line)) << line;
    long long number = info_figure(line + " ", "currmovenumber");
    EXPECT_TRUE(number >= 1 && number <= 20) << line;
    ASSERT_TRUE(u.exchange("stop\n", "bestmove")) << u.log();
}

// A position in the book: analysis searches it, play answers from the book
// with a line for the GUI to show before the bestmove.
TEST(UciAnalysis, AnalysisInABookPosition) {
    std::string dir = one_line_book_dir("a2a3", "a7a6");
    UciSession u("", dir);
    ASSERT_TRUE(u.ok) << u.log();
    auto searched = [&](const std::string &go, const std::string &end) {
        SCOPED_TRACE(go);
        EXPECT_TRUE(u.exchange("ucinewgame\nposition startpos\n" + go + "\n", "info depth 2 ")) << u.log();
        EXPECT_TRUE(u.exchange(end, "bestmove")) << u.log();
        for (const std::string &l : u.lines) EXPECT_EQ(l.find("book"), std::string::npos) << l;
    };
    searched("go infinite", "stop\n");
    searched("go ponder wtime 60000 btime 60000", "ponderhit\n");
    ASSERT_TRUE(u.exchange("setoption name UCI_AnalyseMode value true\nisready\n", "readyok"));
    searched("go wtime 2000 btime 2000", "");
    searched("go movetime 300", "");
    // playing again: the book answers, with its line first
    ASSERT_TRUE(u.exchange("setoption name UCI_AnalyseMode value false\nucinewgame\nposition startpos\n"
                           "go wtime 60000 btime 60000\n",
                           "bestmove"))
        << u.log();
    ASSERT_EQ(u.lines.size(), 3u) << u.log();
    EXPECT_TRUE(is_uci_thinking_line(u.lines[0])) << u.lines[0];
    EXPECT_EQ(first_move(u.lines[0]), "a2a3");
    EXPECT_EQ(u.lines[1], "info string book move a2a3");
    EXPECT_EQ(u.lines[2], "bestmove a2a3");
}

}  // namespace
