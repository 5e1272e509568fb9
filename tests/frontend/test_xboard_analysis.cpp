// Analysis under xboard against the real binary: the root moves the GUI
// excludes and includes, several lines as thinking lines, and the book left
// alone while analysing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/helpers/files.h"
#include "tests/helpers/book.h"
#include "tests/helpers/engine_session.h"

namespace {

struct XboardSession {
    EngineSession s;
    bool ok = false;

    explicit XboardSession(const std::string &args = "ownbook off", std::string dir = "") {
        if (dir.empty()) dir = make_temp_dir();
        if (!session_start(s, args, dir)) return;
        session_send(s, "xboard\nprotover 2\n");
        std::vector<std::string> lines;
        ok = read_up_to("feature done=1", lines);
    }
    ~XboardSession() {
        if (s.to_engine >= 0) session_finish(s, transcript_timeout_ms());
    }
    bool read_up_to(const std::string &wanted, std::vector<std::string> &lines) {
        lines.clear();
        std::string line;
        while (session_read_line(s, line, transcript_timeout_ms())) {
            if (line == wanted) return true;
            lines.push_back(line);
        }
        return false;
    }
    // The lines printed between the pong of one ping and the pong of the next,
    // sent `wait_ms` later: what the engine says about the state the commands
    // before the first ping left.
    std::vector<std::string> between_pings(const std::string &commands, int wait_ms, int number) {
        std::vector<std::string> lines;
        session_send(s, commands + "ping " + std::to_string(number) + "\n");
        // what came before the first pong: the lines of the search the commands stopped
        EXPECT_TRUE(read_up_to("pong " + std::to_string(number), lines)) << session_log(s);
        usleep(useconds_t(wait_ms) * 1000);
        session_send(s, "ping " + std::to_string(number + 1) + "\n");
        EXPECT_TRUE(read_up_to("pong " + std::to_string(number + 1), lines)) << session_log(s);
        return lines;
    }
};

// The first move of a thinking line "depth score time nodes move ...".
std::string first_move(const std::string &line) {
    size_t at = 0;
    for (int field = 0; field < 4 && at != std::string::npos; field++) at = line.find(' ', at + 1);
    if (at == std::string::npos) return "";
    return line.substr(at + 1, line.find(' ', at + 1) - at - 1);
}

std::set<std::string> first_moves(const std::vector<std::string> &lines) {
    std::set<std::string> moves;
    for (const std::string &l : lines) {
        EXPECT_TRUE(is_thinking_line(l)) << l;
        moves.insert(first_move(l));
    }
    return moves;
}

// Five legal moves: a1a2 a1b1 a1b2 g2g3 g2g4.
const char *const FEW_MOVES = "setboard k7/8/8/8/8/8/6P1/K7 w - - 0 1\n";

TEST(XboardAnalysis, ExcludeAndIncludeChooseTheRootMoves) {
    XboardSession x;
    ASSERT_TRUE(x.ok) << session_log(x.s);
    session_send(x.s, std::string("new\nforce\n") + FEW_MOVES + "analyze\n");
    struct Step {
        const char *commands;
        std::set<std::string> moves;   // the first moves of the thinking lines that follow
    } steps[] = {
        {"exclude g2g4\nexclude a1b1\nexclude a1b1\n", {"a1a2", "a1b2", "g2g3"}},
        {"exclude all\n", {}},   // nothing to analyse, as if mated
        {"include g2g4\n", {"g2g4"}},
        {"include a1b1\nexclude g2g4\n", {"a1b1"}},
        {"include all\n", {"a1a2", "a1b1", "a1b2", "g2g3", "g2g4"}},
        {"exclude all\ninclude all\n", {"a1a2", "a1b1", "a1b2", "g2g3", "g2g4"}},
    };
    int ping = 1;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.commands);
        std::set<std::string> seen = first_moves(x.between_pings(step.commands, 300, ping));
        ping += 2;
        for (const std::string &m : seen) EXPECT_TRUE(step.moves.count(m)) << m;
        if (step.moves.size() == 1) {
            EXPECT_EQ(seen, step.moves);
        } else {
            EXPECT_EQ(seen.empty(), step.moves.empty());
        }
    }
    // a new position has every move back: Black's after a move, White's after undo
    std::set<std::string> black = first_moves(x.between_pings("exclude all\na1b1\n", 200, ping));
    EXPECT_FALSE(black.empty());
    for (const std::string &m : black) EXPECT_EQ(m[1], '8') << m;
    EXPECT_FALSE(first_moves(x.between_pings("exclude all\nundo\n", 200, ping + 2)).empty());
    // what cannot be excluded is refused, and the analysis goes on
    std::vector<std::string> refused, errors;
    session_send(x.s, "exclude e2e4\nexclude\ninclude g2g5\nping 99\n");
    ASSERT_TRUE(x.read_up_to("pong 99", refused)) << session_log(x.s);
    for (const std::string &l : refused)
        if (!is_thinking_line(l)) errors.push_back(l);
    EXPECT_EQ(errors, (std::vector<std::string>{"Error (illegal move): exclude e2e4",
                                                "Error (expected a move or all): exclude",
                                                "Error (illegal move): include g2g5"}));
    session_send(x.s, "exit\nquit\n");
}

// With three lines every iteration prints three thinking lines, best first,
// with distinct first moves; the move played is the best line's.
TEST(XboardAnalysis, MultiPvPrintsOneThinkingLinePerVariation) {
    XboardSession x;
    ASSERT_TRUE(x.ok) << session_log(x.s);
    std::vector<std::string> lines;
    session_send(x.s, "option MultiPV=3\nnew\nsd 5\ngo\n");
    std::string line, move;
    while (move.empty() && session_read_line(x.s, line, transcript_timeout_ms())) {
        if (line.rfind("move ", 0) == 0) move = line.substr(5, line.find(' ', 5) - 5);
        else if (is_thinking_line(line)) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 15u) << session_log(x.s);
    for (size_t d = 0; d < 5; d++) {
        std::set<std::string> moves;
        for (size_t i = 0; i < 3; i++) {
            const std::string &l = lines[3 * d + i];
            EXPECT_EQ(atoi(l.c_str()), int(d + 1)) << l;
            moves.insert(first_move(l));
            if (i > 0) {
                EXPECT_GE(atoi(strchr(lines[3 * d + i - 1].c_str(), ' ')), atoi(strchr(l.c_str(), ' '))) << l;
            }
        }
        EXPECT_EQ(moves.size(), 3u) << session_log(x.s);
    }
    EXPECT_EQ(move, first_move(lines[12])) << session_log(x.s);
    session_send(x.s, "quit\n");
}

// xboard starts its list of lines anew at every change of depth, and lists a
// line it is sent twice twice: a search long enough to show its lines as it
// finds them (the clock on nodes: 3 s are 60,000 nodes) goes deeper line by
// line, never back, never repeating one, and each depth it finished shows
// all three lines.
TEST(XboardAnalysis, MultiPvLinesNeverGoBackADepth) {
    XboardSession x;
    ASSERT_TRUE(x.ok) << session_log(x.s);
    session_send(x.s, "option MultiPV=3\nnew\nnps 20000\nst 10\ngo\n");
    std::vector<std::string> lines;
    std::string line;
    bool moved = false;
    while (!moved && session_read_line(x.s, line, transcript_timeout_ms())) {
        if (line.rfind("move ", 0) == 0) moved = true;
        else if (is_thinking_line(line)) lines.push_back(line);
    }
    ASSERT_TRUE(moved) << session_log(x.s);
    std::set<std::string> seen;
    std::vector<int> per_depth(1, 0);
    for (const std::string &l : lines) {
        const int depth = atoi(l.c_str());
        ASSERT_GE(depth, int(per_depth.size()) - 1) << l << "\n" << session_log(x.s);
        per_depth.resize(size_t(depth) + 1, 0);
        per_depth[size_t(depth)]++;
        // the line without its time and nodes
        std::string score = l.substr(0, l.find(' ', l.find(' ') + 1));
        EXPECT_TRUE(seen.insert(score + " " + first_move(l)).second) << l << "\n" << session_log(x.s);
    }
    ASSERT_GT(per_depth.size(), 8u) << session_log(x.s);   // deep enough to have shown lines one by one
    for (size_t d = 1; d + 1 < per_depth.size(); d++) EXPECT_EQ(per_depth[d], 3) << "depth " << d;
    session_send(x.s, "quit\n");
}

// Analysis in a book position searches it; the game's move comes from the book.
TEST(XboardAnalysis, AnalysisInABookPosition) {
    XboardSession x("", one_line_book_dir("a2a3", "a7a6"));
    ASSERT_TRUE(x.ok) << session_log(x.s);
    std::vector<std::string> lines = x.between_pings("new\nanalyze\n", 300, 1);
    EXPECT_FALSE(first_moves(lines).empty()) << session_log(x.s);
    std::vector<std::string> played;
    session_send(x.s, "exit\ngo\n");
    ASSERT_TRUE(x.read_up_to("move a2a3 ", played)) << session_log(x.s);
    EXPECT_EQ(played.back(), "0 0 0 0 Book move") << session_log(x.s);
    session_send(x.s, "quit\n");
}

}  // namespace
