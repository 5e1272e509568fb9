// A few real games under the xboard GUI against engines from Debian, through
// scripts/match.sh: no illegal move, no crash, no loss on time, no unanswered
// ping. Only in the optimised build: the sanitizers make the engine too slow
// for a real clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/helpers/files.h"
#include "tests/helpers/skip.h"

namespace {

std::string script(const std::string &name) { return std::string(KESTRUN_SOURCE_DIR) + "/scripts/" + name; }

// Plays the match and keeps its report in *report_out, when given.
void play_match(const std::string &options, std::string *report_out = nullptr) {
#ifdef KESTRUN_SANITIZED
    GTEST_SKIP() << "real-clock games need the optimised build";
#endif
    if (access("/usr/games/xboard", X_OK) != 0) SKIP_WITHOUT_PACKAGE("xboard is not installed (scripts/install-deps.sh)");
    std::string dir = make_temp_dir();
    std::string run = dir + "/run";
    std::string prepare = "'" + script("prepare-rundir.sh") + "' '" KESTRUN_BUILD_DIR "' '" + run + "' > /dev/null 2>&1";
    ASSERT_EQ(system(prepare.c_str()), 0);
    std::string command = "'" + script("match.sh") + "' --engine '" KESTRUN_BINARY "' --rundir '" + run +
                          "' --out '" + dir + "/match' " + options + " > '" + dir + "/report' 2>&1";
    int status = system(command.c_str());
    std::string report = read_file(dir + "/report");
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find("Kestrun faults: 0"), std::string::npos) << report;
    if (report_out) *report_out = report;
}

TEST(XboardMatch, FairymaxAtTenSecondsPlusIncrement) { play_match("--opponent fairymax --games 2 --parallel 2"); }
TEST(XboardMatch, Chess960AgainstSjaakii) { play_match("--opponent sjaakii --variant fischerandom --games 1"); }
TEST(XboardMatch, PonderingAgainstPhalanx) { play_match("--opponent phalanx --ponder --games 1"); }

// xboard waits for ever once an engine has died: the watchdog ends the match,
// the crash is the opponent's, and so are the games not played.
TEST(XboardMatch, AnOpponentThatDiesIsReportedAsTheOpponents) {
    std::string report;
    play_match("--opponent-command '" + data_path("tests/data/dying-engine.sh") + " 12' --games 3 --watchdog 20",
               &report);
    if (testing::Test::IsSkipped()) return;   // the skip inside the helper ends only the helper
    EXPECT_NE(report.find("exited with status 134 (signal ABRT)"), std::string::npos) << report;
    EXPECT_NE(report.find("opponent fault: instance 1: "), std::string::npos) << report;
    EXPECT_NE(report.find("for the opponent's crash)"), std::string::npos) << report;
}

}  // namespace
