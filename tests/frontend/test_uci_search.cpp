// The UCI driver's searches against the real binary: every go limit, the
// book move, the start with bitbases, and the ways the program ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/helpers/files.h"
#include "tests/helpers/process.h"
#include "tests/helpers/book.h"
#include "tests/helpers/uci.h"

namespace {

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

long long largest_figure(const std::vector<std::string> &lines, const std::string &word) {
    long long most = -1;
    for (const std::string &l : lines) most = std::max(most, info_figure(l, word));
    return most;
}

TEST(UciSearch, DepthLimitIsTheLastIteration) {
    for (int depth : {1, 3, 5}) {
        SCOPED_TRACE(depth);
        UciSession u;
        ASSERT_TRUE(u.ok) << u.log();
        ASSERT_TRUE(u.exchange("position startpos moves d2d4\ngo depth " + std::to_string(depth) + "\n", "bestmove"))
            << u.log();
        EXPECT_EQ(largest_figure(u.lines, "depth"), depth) << u.log();
        for (const std::string &l : u.lines)
            if (l.rfind("bestmove", 0) != 0) {
                EXPECT_TRUE(is_uci_thinking_line(l)) << l;
            }
    }
}

TEST(UciSearch, NodeLimitEndsTheSearchWithinAPollInterval) {
    constexpr long long LIMIT = 20000, POLL_SLACK = 1024;
    UciSession u;
    ASSERT_TRUE(u.ok) << u.log();
    ASSERT_TRUE(u.exchange("position startpos\ngo nodes " + std::to_string(LIMIT) + "\n", "bestmove")) << u.log();
    long long nodes = largest_figure(u.lines, "nodes");
    EXPECT_GT(nodes, 0) << u.log();
    EXPECT_LE(nodes, LIMIT + POLL_SLACK) << u.log();
}

// The node limit holds from the first iteration: with fourteen queens a side
// that iteration alone would take minutes. The root's first legal move is
// played when the limit falls before any iteration ends.
TEST(UciSearch, NodeLimitHoldsInTheFirstIteration) {
    UciSession u;
    ASSERT_TRUE(u.ok) << u.log();
    ASSERT_TRUE(u.exchange("position fen qqqqkqqq/qqqq1qqq/8/8/8/8/QQQQ1QQQ/QQQQKQQQ w - - 0 1\ngo nodes 5000\n",
                           "bestmove"))
        << u.log();
    EXPECT_NE(u.lines.back(), "bestmove 0000") << u.log();
}

// The clock limits: the answer comes well inside the time given. The bounds
// are loose; they catch a search that ignores the clock, not a slow one.
struct ClockCase {
    const char *moves;   // after startpos
    const char *go;
    long long within_ms;
};

const ClockCase CLOCK_CASES[] = {
    {"", "go movetime 300", 300},
    {"", "go wtime 1000 btime 100000", 1000},
    {"e2e4", "go wtime 100000 btime 1000", 1000},   // Black reads btime
    {"", "go wtime 2000 btime 2000 winc 100 binc 100", 2000},
    {"", "go wtime 1500 btime 1500 movestogo 1", 1500},
    {"", "go wtime 30000 btime 30000 movestogo 40 depth 4", 30000},
    {"", "go wtime 0 btime 0", 300},   // a flag about to fall: move at once
};

TEST(UciSearch, ClockLimitsAreKept) {
    constexpr long long SLACK_MS = 700;
    for (const ClockCase &c : CLOCK_CASES) {
        SCOPED_TRACE(c.go);
        UciSession u;
        ASSERT_TRUE(u.ok) << u.log();
        ASSERT_TRUE(u.exchange("position startpos moves " + std::string(c.moves) + "\nisready\n", "readyok"));
        long long start = now_ms();
        ASSERT_TRUE(u.exchange(std::string(c.go) + "\n", "bestmove")) << u.log();
        EXPECT_LT(now_ms() - start, c.within_ms + SLACK_MS) << u.log();
    }
}

TEST(UciSearch, InfiniteAndPonderWaitForStop) {
    for (const char *go : {"go infinite", "go ponder wtime 1000 btime 1000", "go infinite depth 1"}) {
        SCOPED_TRACE(go);
        UciSession u;
        ASSERT_TRUE(u.ok) << u.log();
        u.lines.clear();
        session_send(u.s, "position startpos\n" + std::string(go) + "\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ASSERT_TRUE(u.exchange("isready\n", "readyok")) << u.log();
        for (const std::string &l : u.lines) EXPECT_EQ(l.rfind("bestmove", 0), std::string::npos) << u.log();
        EXPECT_TRUE(u.exchange("stop\n", "bestmove")) << u.log();
    }
}

TEST(UciSearch, PonderhitPutsThePonderSearchOnTheClock) {
    UciSession u;
    ASSERT_TRUE(u.ok) << u.log();
    session_send(u.s, "position startpos moves e2e4 e7e5\ngo ponder wtime 1000 btime 1000\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    long long start = now_ms();
    ASSERT_TRUE(u.exchange("ponderhit\n", "bestmove")) << u.log();
    EXPECT_LT(now_ms() - start, 1000 + 700) << u.log();
    // time and speed count from the go, across the ponderhit
    long long last = -1;
    for (const std::string &l : u.lines) {
        long long t = info_figure(l, "time");
        if (t < 0) continue;
        EXPECT_GE(t, last) << u.log();
        last = t;
    }
}

// A ponderhit on a low clock keeps the reserve as a go on the same clock
// would: Kestrun (Black) has 1.39 s, the opponent five minutes, and only the
// engine's own clock counts, wherever in its tree the search hears the
// ponderhit. The 1.2 s reserve leaves 180 ms; the bound is loose (a loaded
// machine), well below what the opponent's clock would give (seconds).
TEST(UciSearch, PonderhitOnALowClockKeepsTheReserve) {
    constexpr long long WITHIN_MS = 1000;
    const char *games[] = {
        "e2e4",
        "d2d4 d7d5 c2c4",
        "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3",
        "d2d4 g8f6 c2c4 e7e6 b1c3 f8b4 e2e3 e8g8 f1d3 d7d5 g1f3",
        "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3",
        "e2e4 e7e6 d2d4 d7d5 b1c3 g8f6 c1g5 f8e7 e4e5 f6d7 g5e7 d8e7 f2f4",
    };
    UciSession u;
    ASSERT_TRUE(u.ok) << u.log();
    for (const char *moves : games) {
        SCOPED_TRACE(moves);
        session_send(u.s, std::string("position startpos moves ") + moves +
                              "\ngo ponder wtime 300000 btime 1390 winc 100 binc 100\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(160));
        long long start = now_ms();
        ASSERT_TRUE(u.exchange("ponderhit\n", "bestmove")) << u.log();
        EXPECT_LT(now_ms() - start, WITHIN_MS) << u.log();
    }
}

// A game longer than the history holds: every move is still taken and the
// search still finds the moves of the position (no false mate, no 0000).
TEST(UciSearch, GameLongerThanTheHistory) {
    const char *shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string line = "position startpos moves";
    constexpr int PLIES = 2400;   // more than the 2048 records of the history
    for (int i = 0; i < PLIES; i++) line += std::string(" ") + shuffle[i % 4];
    UciSession u;
    ASSERT_TRUE(u.ok) << u.log();
    ASSERT_TRUE(u.exchange(line + "\ngo depth 2\n", "bestmove")) << u.log();
    for (const std::string &l : u.lines) EXPECT_EQ(l.find("illegal move"), std::string::npos) << l;
    EXPECT_NE(u.lines.back(), "bestmove 0000") << u.log();
    EXPECT_EQ(u.lines.back().rfind("bestmove ", 0), 0u) << u.log();
}

// The reply the engine expects comes with its move, and is legal there.
TEST(UciSearch, BestmoveNamesTheExpectedReply) {
    UciSession u;
    ASSERT_TRUE(u.ok) << u.log();
    ASSERT_TRUE(u.exchange("position startpos\ngo depth 6\n", "bestmove")) << u.log();
    const std::string &last = u.lines.back();
    ASSERT_NE(last.find(" ponder "), std::string::npos) << last;
    std::string move = last.substr(9, last.find(' ', 9) - 9), reply = last.substr(last.find(" ponder ") + 8);
    ASSERT_TRUE(u.exchange("position startpos moves " + move + "\ngo depth 1 searchmoves " + reply + "\n", "bestmove"));
    EXPECT_EQ(u.lines.back(), "bestmove " + reply) << u.log();
}

TEST(UciSearch, BookMoveIsPlayedAtOnceWithAnInfoString) {
    // a book of one line: 1. e4 e5
    std::string dir = one_line_book_dir("e2e4", "e7e5");
    const std::string loaded = "info string Rebel book loaded but tourbook is missed, using only mainbook";
    UciSession u("", dir);
    ASSERT_TRUE(u.ok) << u.log();
    EXPECT_NE(std::find(u.lines.begin(), u.lines.end(), loaded), u.lines.end()) << u.log();
    ASSERT_TRUE(u.exchange("position startpos\ngo wtime 60000 btime 60000\n", "bestmove")) << u.log();
    ASSERT_EQ(u.lines.size(), 3u) << u.log();
    // the line a hint panel shows, then where the move comes from
    EXPECT_TRUE(full_match(u.lines[0], "info depth 1 seldepth 1 multipv 1 score cp 0 nodes 0 nps 0 hashfull [0-9]+ "
                                       "tbhits 0 time [0-9]+ pv e2e4"))
        << u.lines[0];
    EXPECT_EQ(u.lines[1], "info string book move e2e4");
    EXPECT_EQ(u.lines[2], "bestmove e2e4");
    // switched off, the book is silent
    ASSERT_TRUE(u.exchange("setoption name OwnBook value false\nposition startpos moves e2e4\ngo depth 2\n",
                           "bestmove"));
    for (const std::string &l : u.lines) EXPECT_EQ(l.find("book"), std::string::npos) << l;
    // and on again, it is loaded anew
    ASSERT_TRUE(u.exchange("setoption name OwnBook value true\nisready\n", "readyok")) << u.log();
    EXPECT_EQ(u.lines.front(), loaded) << u.log();
    ASSERT_TRUE(u.exchange("ucinewgame\nposition startpos moves e2e4\ngo wtime 60000 btime 60000\n", "bestmove"));
    EXPECT_EQ(u.lines.back(), "bestmove e7e5") << u.log();
    // a Polyglot book named by BookFile is loaded at once; one that cannot be read is refused
    ASSERT_TRUE(u.exchange("setoption name BookFile value missing.bin\nisready\n", "readyok")) << u.log();
    EXPECT_EQ(u.lines.front(), "info string BookFile missing.bin: cannot be opened; keeping none");
}

// Several lines are asked for only to see them: ChessX analyses with a timed
// go and MultiPV 3, without UCI_AnalyseMode. The book is not asked then, and
// the search shows its three lines.
TEST(UciSearch, SeveralLinesAreSearchedNotTakenFromTheBook) {
    UciSession u("", one_line_book_dir("e2e4", "e7e5"));
    ASSERT_TRUE(u.ok) << u.log();
    ASSERT_TRUE(u.exchange("setoption name MultiPV value 3\nposition startpos\ngo movetime 300\n", "bestmove"))
        << u.log();
    std::set<long long> numbers;
    for (const std::string &l : u.lines) {
        EXPECT_EQ(l.find("book"), std::string::npos) << l;
        if (info_figure(l, "multipv") > 0) numbers.insert(info_figure(l, "multipv"));
    }
    EXPECT_EQ(numbers, (std::set<long long>{1, 2, 3})) << u.log();
    // one line again: the game's move comes from the book
    ASSERT_TRUE(u.exchange("setoption name MultiPV value 1\nposition startpos\ngo movetime 300\n", "bestmove"));
    EXPECT_EQ(u.lines.back(), "bestmove e2e4") << u.log();
}

// With the bitbases loaded every line up to the first readyok is one a
// strict client can parse, after the console's own lines before the prompt.
TEST(UciSearch, StartWithBitbasesPrintsOnlyInfoStrings) {
    std::string dir = make_temp_dir();
    write_file(dir + "/kestrun.ini", "ownbook off\npath " + std::string(KESTRUN_BUILD_DIR) + "/egbb/\n");
    RunResult r = run_program(KESTRUN_BINARY, "", "uci\nisready\nquit\n", dir);
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> lines = split_lines(r.output);
    // the identity follows the console's last line at once
    size_t at = 0;
    while (at < lines.size() && lines[at] != "id name Kestrun v.4.66 QB") at++;
    ASSERT_LT(at, lines.size()) << r.output;
    ASSERT_GT(at, 0u);
    EXPECT_EQ(lines[at - 1], "Bitbases path: " + std::string(KESTRUN_BUILD_DIR) + "/egbb/");
    bool ready = false;
    for (size_t i = at; i < lines.size() && !ready; i++) {
        const std::string &l = lines[i];
        ready = l == "readyok";
        bool parsable = ready || l == "uciok" || l.rfind("id ", 0) == 0 || l.rfind("option name ", 0) == 0 ||
                        l.rfind("info string ", 0) == 0;
        EXPECT_TRUE(parsable) << l;
        EXPECT_EQ(l.find("EgbbProbe not Loaded"), std::string::npos) << r.output;
    }
    EXPECT_TRUE(ready) << r.output;
}

TEST(UciSearch, QuitAndEndOfInputLeaveWithStatusZero) {
    std::string dir = make_temp_dir();
    RunResult quit = run_program(KESTRUN_BINARY, "ownbook off", "uci\nquit\nisready\n", dir);
    EXPECT_EQ(quit.status, 0);
    EXPECT_EQ(quit.output.find("readyok"), std::string::npos) << quit.output;
    RunResult eof = run_program(KESTRUN_BINARY, "ownbook off", "uci\nposition startpos\ngo depth 2\n", dir);
    EXPECT_EQ(eof.status, 0);
    EXPECT_NE(eof.output.find("\nbestmove "), std::string::npos) << eof.output;
    // the end of input during an infinite search: its bestmove, then the end
    RunResult during = run_program(KESTRUN_BINARY, "ownbook off", "uci\nposition startpos\ngo infinite\n", dir);
    EXPECT_EQ(during.status, 0);
    EXPECT_NE(during.output.find("\nbestmove "), std::string::npos) << during.output;
    // quit during a search
    UciSession u;
    ASSERT_TRUE(u.ok);
    session_send(u.s, "position startpos\ngo infinite\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(u.exchange("quit\n", "bestmove")) << u.log();
    EXPECT_EQ(session_finish(u.s, transcript_timeout_ms()), 0);
}

}  // namespace
