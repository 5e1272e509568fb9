// The UCI driver against the real binary: lines in, exact lines out, the
// thinking lines ("info depth ...") matched by their form.
#include <gtest/gtest.h>

#include <string>

#include "tests/helpers/files.h"
#include "tests/helpers/option_lists.h"
#include "tests/helpers/uci.h"
#include "tests/helpers/engine_session.h"

namespace {

std::string fixture(const std::string &name) {
    std::string text = read_file(std::string(KESTRUN_SOURCE_DIR) + "/tests/transcripts/uci/" + name);
    EXPECT_FALSE(text.empty()) << name;
    return expand_option_lists(text, uci_option_lines(), uci_option_name);
}

void expect_uci_script(const std::string &script, const std::string &args = "ownbook off",
                       const std::string &workdir = "") {
    std::string failure = run_transcript_in(UCI_DIALECT, uci_prelude() + script, args, workdir);
    EXPECT_TRUE(failure.empty()) << failure;
}

void expect_uci_transcript(const std::string &name) {
    SCOPED_TRACE(name);
    expect_uci_script(fixture(name));
}

TEST(UciTranscript, HandshakeQuit) { expect_uci_script("> isready\n< readyok\n> quit\n"); }
TEST(UciTranscript, Options) { expect_uci_transcript("options.txt"); }
TEST(UciTranscript, PositionMovesAndRefusals) { expect_uci_transcript("position.txt"); }
TEST(UciTranscript, CastlingOrdinaryAndChess960) { expect_uci_transcript("castling.txt"); }
TEST(UciTranscript, LinesInTheWrongPlace) { expect_uci_transcript("bad_input.txt"); }
TEST(UciTranscript, SearchCommands) { expect_uci_transcript("search.txt"); }
TEST(UciTranscript, LimitsThatLeaveNothingAndMateWithOtherLimits) { expect_uci_transcript("limits.txt"); }

// A game of 3,300 plies, some 16,500 characters: the position is read whole.
// A line longer than the driver takes is refused, never cut: a position cut
// short would be an older one of the same game.
TEST(UciTranscript, LongPositionLinesAreReadWholeOrRefused) {
    std::string game = "position startpos moves";
    for (int i = 0; i < 3300; i++) game += i % 4 < 2 ? (i % 2 ? " g8f6" : " g1f3") : (i % 2 ? " f6g8" : " f3g1");
    std::string longer = game + " e2e4";
    ASSERT_GT(longer.size(), 16384u);
    std::string huge = "position startpos moves e2e4" + std::string(300000, ' ') + "e7e5";
    expect_uci_script("> " + game + "\n> go depth 1 searchmoves g1f3\n< bestmove g1f3\n"
                      "> " + longer + "\n> go depth 1 searchmoves e7e5\n< bestmove e7e5\n"
                      "> " + huge + "\n< info string position line longer than 262143 characters refused; "
                      "go answers bestmove 0000 until the next position\n"
                      "> go depth 1\n< info string no position: the last position command was refused\n"
                      "< bestmove 0000\n"
                      "> " + std::string(300000, 'x') + "\n"
                      "< info string line longer than 262143 characters ignored\n"
                      "> isready\n< readyok\n");
}

}  // namespace
