// kestrun-tool search: the fixed-depth search of the companion tool.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support.h"

namespace {

constexpr long MOST_MS_EXPECTED = 60000;   // a search of a root without moves takes no time at all

// The milliseconds of the closing "nodes N time MS" line, or -1 without one.
long closing_time(const std::string &output, const std::string &nodes) {
    std::smatch m;
    std::regex closing("nodes " + nodes + " time (-?[0-9]+)\n$");
    return std::regex_search(output, m, closing) ? std::stol(m[1].str()) : -1;
}

// Mated and stalemated roots are not searched: no node, and a time of nothing.
TEST(ToolSearch, RootWithoutMovesReportsNoNodesAndASaneTime) {
    const char *fens[] = {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"};
    std::string dir = make_temp_dir();
    for (const char *fen : fens) {
        RunResult r = run_program(KESTRUN_TOOL, std::string("search 3 \"") + fen + "\"", "", dir);
        EXPECT_EQ(r.status, 0) << fen;
        long ms = closing_time(r.output, "0");
        EXPECT_GE(ms, 0) << fen << ": " << r.output;
        EXPECT_LT(ms, MOST_MS_EXPECTED) << fen << ": " << r.output;
    }
}

// --variant and --gui are taken wherever they stand, also after the command word.
TEST(ToolSearch, OptionsAnywhere) {
    const std::string fen = "\"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9\"";
    const char *placements[] = {
        "--variant fischerandom search 2 " , "search --variant fischerandom 2 ", "search 2 --variant fischerandom ",
    };
    std::string dir = make_temp_dir();
    std::string first;
    for (const char *p : placements) {
        std::string args = std::string(p) + fen + " --gui winboard";
        RunResult r = run_program(KESTRUN_TOOL, args, "", dir);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_GE(closing_time(r.output, "[0-9]+"), 0) << args << ": " << r.output;
        // the times vary; thinking lines keep iteration and score, the closing line its nodes
        std::string masked;
        for (const std::string &line : split_lines(r.output))
            masked += std::regex_replace(line, std::regex("^([0-9]+ -?[0-9]+) [0-9]+|time -?[0-9]+$"), "$1") + "\n";
        if (first.empty()) first = masked;
        EXPECT_EQ(masked, first) << args;
    }
    RunResult bad = run_program(KESTRUN_TOOL, "search x " + fen, "", dir);
    EXPECT_EQ(bad.status, 2);
}

}  // namespace
