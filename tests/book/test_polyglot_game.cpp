// The Polyglot book in the real engine under the xboard driver: its settings,
// its status line, book moves, and its place after the Rebel book.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "book/polyglot.h"
#include "book/rebel_board.h"
#include "tests/helpers/files.h"
#include "tests/helpers/process.h"
#include "tests/helpers/skip.h"
#include "tests/helpers/book.h"
#include "tests/helpers/polyglot.h"

namespace {

const char *const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char *const AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";

std::string run_dir(const std::string &ini) {
    std::string dir = make_temp_dir();
    write_file(dir + "/kestrun.ini", ini);
    return dir;
}

// The lines of the output from the one after "feature done=0" on.
std::vector<std::string> after_feature_line(const std::string &output) {
    std::vector<std::string> all = split_lines(output), kept;
    bool on = false;
    for (const std::string &line : all) {
        if (on && !line.empty()) kept.push_back(line);
        on = on || line.find("feature done=0") != std::string::npos;
    }
    return kept;
}

// The engine's moves, each with whether a book move line came before it.
std::vector<std::string> engine_moves(const std::string &output) {
    std::vector<std::string> lines = split_lines(output), moves;
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i].rfind("move ", 0) == 0)
            moves.push_back(lines[i].substr(5, 4) + (i > 0 && lines[i - 1] == "0 0 0 0 Book move" ? " book" : ""));
    return moves;
}

TEST(PolyglotGame, SettingsAreEchoedAndAChoiceIsChecked) {
    std::string dir = run_dir("polyglot_book some.bin\npolyglot_choice heaviest\npolyglot_choice best\n");
    RunResult r = run_program(KESTRUN_BINARY, "", "quit\n", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("\npolyglot_book: some.bin\npolyglot_choice: heaviest\nInvalid polyglot_choice value best "
                            "in kestrun.ini (expected weighted or heaviest), keeping heaviest.\n"),
              std::string::npos)
        << r.output;
}

TEST(PolyglotGame, StatusLineWhenTheDriverStarts) {
    std::string dir = run_dir("");
    write_file(dir + "/good.bin", polyglot_entry(1, "e2e4", 1) + polyglot_entry(2, "d2d4", 1));
    write_file(dir + "/cut.bin", polyglot_entry(1, "e2e4", 1).substr(0, 9));
    mkdir((dir + "/folder.bin").c_str(), 0700);
    struct Case {
        std::string ini;
        const char *line;   // after the Rebel book's line; nullptr: none
    };
    const Case CASES[] = {
        {"ownbook on\npolyglot_book good.bin\n", "Polyglot book good.bin loaded: 2 entries."},
        {"ownbook on\npolyglot_book none.bin\n", "Polyglot book none.bin cannot be opened: playing without it."},
        {"ownbook on\npolyglot_book folder.bin\n", "Polyglot book folder.bin is not a regular file: playing without it."},
        {"ownbook on\npolyglot_book cut.bin\n",
         "Polyglot book cut.bin is not a whole number of 16-byte entries (truncated, or not a Polyglot book): "
         "playing without it."},
        {"ownbook off\npolyglot_book good.bin\n", nullptr},
        {"ownbook on\n", nullptr},
    };
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.ini);
        write_file(dir + "/kestrun.ini", c.ini);
        RunResult r = run_program(KESTRUN_BINARY, "", "xboard\nprotover 2\nnew\nsd 1\ngo\nquit\n", dir);
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> lines = after_feature_line(r.output);
        bool own_book = c.ini.rfind("ownbook on", 0) == 0;
        ASSERT_GE(lines.size(), 2u) << r.output;
        // the Rebel book's line stays first, as without a Polyglot book
        EXPECT_EQ(lines[0].find("Rebel book") != std::string::npos || lines[0].find("Missing obliged") == 0, own_book)
            << r.output;
        if (c.line)
            EXPECT_EQ(lines[1], c.line) << r.output;
        else
            EXPECT_EQ(r.output.find("Polyglot book"), std::string::npos) << r.output;
        EXPECT_EQ(engine_moves(r.output).size(), 1u) << r.output;   // and the engine plays on
    }
}

// A Rebel book of one line (1.e4 e5) and a Polyglot book that knows the
// start (1.d4) and the position after 1.e4 e5 (2.Nf3): the Rebel book moves
// first, the Polyglot book where the Rebel book has nothing, then a search.
TEST(PolyglotGame, AfterTheRebelBook) {
    const std::string rebel_line = std::string{char(12 | RECORD_LAST_ALTERNATIVE), char(28 | RECORD_SELECTABLE_BIT)} +
                                   std::string{char(52 | RECORD_LAST_ALTERNATIVE | RECORD_ENDS_LINE),
                                               char(36 | RECORD_SELECTABLE_BIT)} +
                                   std::string(2, char(0xFF));
    std::string book = polyglot_entry(polyglot_key_of(START_FEN), "d2d4", 10) + polyglot_entry(polyglot_key_of(AFTER_E4_E5), "g1f3", 10);
    if (polyglot_key_of(START_FEN) > polyglot_key_of(AFTER_E4_E5)) book = book.substr(16) + book.substr(0, 16);
    std::string dir = run_dir("ownbook on\nmainbook rebel.bin\npolyglot_book poly.bin\n");
    write_file(dir + "/rebel.bin", rebel_line);
    write_file(dir + "/poly.bin", book);
    write_file(dir + "/random1.bin", read_file(book_data("random1.bin")));
    write_file(dir + "/random2.bin", read_file(book_data("random2.bin")));
    RunResult r = run_program(KESTRUN_BINARY, "", "xboard\nprotover 2\nnew\nsd 2\ngo\ne7e5\nb8c6\nquit\n", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(engine_moves(r.output), (std::vector<std::string>{"e2e4 book", "g1f3 book", engine_moves(r.output)[2]}))
        << r.output;
    EXPECT_EQ(engine_moves(r.output).back().find("book"), std::string::npos) << r.output;

    // without the Rebel book the Polyglot book has the first move
    write_file(dir + "/kestrun.ini", "ownbook on\npolyglot_book poly.bin\n");
    r = run_program(KESTRUN_BINARY, "", "xboard\nprotover 2\nnew\nsd 2\ngo\nquit\n", dir);
    EXPECT_EQ(engine_moves(r.output), std::vector<std::string>{"d2d4 book"}) << r.output;
}

// The choice the settings ask for: weighted by default, the heaviest on request.
TEST(PolyglotGame, HeaviestOnRequest) {
    uint64_t start = polyglot_key_of(START_FEN);
    std::string dir = run_dir("");
    write_file(dir + "/poly.bin", polyglot_entry(start, "e2e4", 1) + polyglot_entry(start, "d2d4", 0) + polyglot_entry(start, "c2c4", 50));
    write_file(dir + "/kestrun.ini", "ownbook on\npolyglot_book poly.bin\npolyglot_choice heaviest\n");
    for (int game = 0; game < 3; game++) {
        RunResult r = run_program(KESTRUN_BINARY, "", "xboard\nprotover 2\nnew\ngo\nquit\n", dir);
        EXPECT_EQ(engine_moves(r.output), std::vector<std::string>{"c2c4 book"}) << r.output;
    }
    // weighted: never the move of weight 0
    write_file(dir + "/kestrun.ini", "ownbook on\npolyglot_book poly.bin\n");
    for (int game = 0; game < 3; game++) {
        RunResult r = run_program(KESTRUN_BINARY, "", "xboard\nprotover 2\nnew\ngo\nquit\n", dir);
        std::vector<std::string> moves = engine_moves(r.output);
        ASSERT_EQ(moves.size(), 1u) << r.output;
        EXPECT_TRUE(moves[0] == "c2c4 book" || moves[0] == "e2e4 book") << r.output;
    }
}

// The run directory ./run.sh lays out uses Debian's book beside the Rebel book.
TEST(PolyglotGame, DebianBookInTheRunDirectory) {
    if (access("/usr/share/games/gnuchess/book.bin", R_OK) != 0)
        SKIP_WITHOUT_PACKAGE("gnuchess-book is not installed (scripts/install-deps.sh)");
    std::string dir = make_temp_dir() + "/run";
    std::string command = "'" KESTRUN_SOURCE_DIR "/scripts/prepare-rundir.sh' '" KESTRUN_BUILD_DIR "' '" + dir +
                          "' > /dev/null 2>&1";
    ASSERT_EQ(system(command.c_str()), 0);
    std::string ini = read_file(dir + "/kestrun.ini");
    EXPECT_NE(ini.find("\npolyglot_book book.bin\n"), std::string::npos) << ini;
    RunResult r = run_program(KESTRUN_BINARY, "", "xboard\nprotover 2\nnew\nquit\n", dir);
    std::vector<std::string> lines = after_feature_line(r.output);
    ASSERT_GE(lines.size(), 2u) << r.output;
    EXPECT_EQ(lines[1], "Polyglot book book.bin loaded: 180358 entries.") << r.output;
}

}  // namespace
