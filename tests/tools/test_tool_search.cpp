// kestrun-tool search: the fixed-depth search of the companion tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/helpers/files.h"
#include "tests/helpers/process.h"

namespace {

constexpr long MOST_MS_EXPECTED = 60000;   // a root without moves takes no time to search

struct Closing {
    bool found;
    long nodes;
    long ms;
};

// The last line of the output, "nodes N time MS".
Closing closing_line(const std::string &output) {
    std::vector<std::string> lines = split_lines(output);
    Closing c = {false, -1, -1};
    char rest;
    if (!lines.empty() && sscanf(lines.back().c_str(), "nodes %ld time %ld%c", &c.nodes, &c.ms, &rest) == 2)
        c.found = true;
    return c;
}

// The output with its times left out: thinking lines keep iteration, score,
// nodes and variation, the closing line its node count.
std::string without_times(const std::string &output) {
    std::string masked;
    for (const std::string &line : split_lines(output)) {
        int iteration, score, centiseconds, skip = 0;
        if (sscanf(line.c_str(), "%d %d %d %n", &iteration, &score, &centiseconds, &skip) == 3 && skip > 0)
            masked += std::to_string(iteration) + " " + std::to_string(score) + " " + line.substr(size_t(skip));
        else
            masked += line.substr(0, line.find(" time "));
        masked += "\n";
    }
    return masked;
}

// Mated and stalemated roots are not searched: no node, and a time of nothing.
TEST(ToolSearch, RootWithoutMovesReportsNoNodesAndASaneTime) {
    const char *fens[] = {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"};
    std::string dir = make_temp_dir();
    for (const char *fen : fens) {
        RunResult r = run_program(KESTRUN_TOOL, std::string("search 3 \"") + fen + "\"", "", dir);
        EXPECT_EQ(r.status, 0) << fen;
        Closing c = closing_line(r.output);
        ASSERT_TRUE(c.found) << fen << ": " << r.output;
        EXPECT_EQ(c.nodes, 0) << fen;
        EXPECT_GE(c.ms, 0) << fen << ": " << r.output;
        EXPECT_LT(c.ms, MOST_MS_EXPECTED) << fen << ": " << r.output;
    }
}

// --variant and --gui are taken wherever they stand, also after the command word.
TEST(ToolSearch, OptionsAnywhere) {
    const std::string fen = "\"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9\"";
    const std::string placements[] = {
        "--variant fischerandom search 2 " + fen,
        "search --variant fischerandom 2 " + fen,
        "search 2 --variant fischerandom " + fen,
        "search 2 " + fen + " --variant fischerandom",
    };
    std::string dir = make_temp_dir();
    std::string first;
    for (const std::string &p : placements) {
        std::string args = p + " --gui winboard";
        RunResult r = run_program(KESTRUN_TOOL, args, "", dir);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_TRUE(closing_line(r.output).found) << args << ": " << r.output;
        std::string masked = without_times(r.output);
        if (first.empty()) first = masked;
        EXPECT_EQ(masked, first) << args;
    }
    RunResult bad = run_program(KESTRUN_TOOL, "search x " + fen, "", dir);
    EXPECT_EQ(bad.status, 2);
}

}  // namespace
