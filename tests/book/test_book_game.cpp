// The book in the real engine under the xboard driver: the status line when
// the driver starts, and book moves played without a search.
#include <gtest/gtest.h>

#include "book/rebel_board.h"
#include "tests/helpers/files.h"
#include "tests/helpers/process.h"
#include "tests/helpers/book.h"

namespace {

std::string record(const char *move, int byte0_flags) {
    int from = (move[0] - 'a') + 8 * (move[1] - '1');
    int to = (move[2] - 'a') + 8 * (move[3] - '1');
    return std::string{char(from | byte0_flags), char(to | RECORD_SELECTABLE_BIT)};
}

// A run directory with the test set's tables and a kestrun.ini.
std::string run_dir(const std::string &ini) {
    std::string dir = make_temp_dir();
    write_file(dir + "/random1.bin", read_file(book_data("random1.bin")));
    write_file(dir + "/random2.bin", read_file(book_data("random2.bin")));
    write_file(dir + "/kestrun.ini", ini);
    return dir;
}

// The lines from the first one holding `from` on.
std::vector<std::string> lines_from(const std::string &output, const std::string &from) {
    std::vector<std::string> all = split_lines(output), kept;
    bool on = false;
    for (const std::string &line : all) {
        on = on || line.find(from) != std::string::npos;   // the console prompt may stand before it
        if (on && !line.empty()) kept.push_back(line);
    }
    return kept;
}

TEST(BookGame, StatusLineWhenTheDriverStarts) {
    const std::string main = book_data("mainbook.bin"), tour = book_data("tourbook.bin");
    struct Case {
        std::string ini;
        bool tables;
        const char *line;   // nullptr: no line at all
    };
    const Case cases[] = {
        {"ownbook on\nmainbook " + main + "\ntourbook " + tour + "\n", true, "Rebel book loaded!"},
        {"ownbook on\nmainbook " + main + "\n", true, "Rebel book loaded but tourbook is missed, using only mainbook"},
        {"ownbook on\n", true, "Missing obliged file mainbook. Rebel book not loaded!"},
        {"ownbook on\nmainbook " + main + "\n", false,
         "Missing obliged file(s)random1.bin and/or random2.bin. Rebel book not loaded!"},
        {"ownbook on\nmainbook " + tour + "x\n", true, "Missing obliged file mainbook. Rebel book not loaded!"},
        {"ownbook off\nmainbook " + main + "\n", true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini);
        std::string dir = run_dir(c.ini);
        if (!c.tables) {
            remove((dir + "/random1.bin").c_str());
            remove((dir + "/random2.bin").c_str());
        }
        RunResult r = run_program(KESTRUN_BINARY, "", "xboard\nquit\n", dir);
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> after = lines_from(r.output, "feature done=0");
        ASSERT_FALSE(after.empty()) << r.output;
        bool any_book_line = r.output.find("Rebel book") != std::string::npos;
        if (c.line) {
            ASSERT_GE(after.size(), 2u) << r.output;
            EXPECT_EQ(after[1], c.line) << r.output;
        } else {
            EXPECT_FALSE(any_book_line) << r.output;
        }
    }
}

// A book of one line: each position in it has exactly one book move,
// whatever the engine's random draw.
TEST(BookGame, OpeningMovesComeFromTheBook) {
    const int last = RECORD_LAST_ALTERNATIVE;
    std::string line = record("e2e4", last) + record("e7e5", last) + record("g1f3", last) + record("b8c6", last) +
                       record("f1b5", last | RECORD_ENDS_LINE) + std::string(2, char(0xFF));
    std::string dir = run_dir("ownbook on\nmainbook one-line.bin\n");
    write_file(dir + "/one-line.bin", line);
    const std::string loaded = "Rebel book loaded but tourbook is missed, using only mainbook";

    // the engine plays White: its first three moves are the line's
    RunResult white = run_program(KESTRUN_BINARY, "", "xboard\nprotover 2\nnew\ngo\ne7e5\nb8c6\nquit\n", dir);
    EXPECT_EQ(white.status, 0);
    std::vector<std::string> got = lines_from(white.output, loaded);
    std::vector<std::string> want = {"0 0 0 0 searching...", "0 0 0 0 Book move", "move e2e4",
                                     "0 0 0 0 searching...", "0 0 0 0 Book move", "move g1f3",
                                     "0 0 0 0 searching...", "0 0 0 0 Book move", "move f1b5"};
    std::vector<std::string> moves_part;   // the mode lines and the moves, without the move's trailing blank
    for (const std::string &l : got)
        if (l.rfind("0 0 0 0", 0) == 0) moves_part.push_back(l);
        else if (l.rfind("move ", 0) == 0) moves_part.push_back(l.substr(0, 9));
    EXPECT_EQ(moves_part, want) << white.output;

    // playing Black it answers from the book as well; out of book it searches
    RunResult black = run_program(KESTRUN_BINARY, "", "xboard\nprotover 2\nnew\nsd 2\ne2e4\ng1f3\nd2d4\nquit\n", dir);
    EXPECT_EQ(black.status, 0);
    std::vector<std::string> b = lines_from(black.output, loaded);
    std::vector<std::string> moves;
    int book_lines = 0;
    for (const std::string &l : b) {
        if (l.rfind("move ", 0) == 0) moves.push_back(l.substr(5, 4));
        book_lines += l == "0 0 0 0 Book move";
    }
    ASSERT_EQ(moves.size(), 3u) << black.output;
    EXPECT_EQ(moves[0], "e7e5");
    EXPECT_EQ(moves[1], "b8c6");
    EXPECT_EQ(book_lines, 2) << "the third move is searched: 3.d4 is not in the book after 2...Nc6";
}

// The run directory ./run.sh lays out: the default book is switched on and
// plays one of the main first moves.
TEST(BookGame, DefaultBookInTheRunDirectory) {
    std::string dir = make_temp_dir() + "/run";
    std::string command = "'" KESTRUN_SOURCE_DIR "/scripts/prepare-rundir.sh' '" KESTRUN_BUILD_DIR "' '" + dir +
                          "' > /dev/null 2>&1";
    ASSERT_EQ(system(command.c_str()), 0);
    std::string ini = read_file(dir + "/kestrun.ini");
    EXPECT_NE(ini.find("\nownbook on\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\nmainbook mainbook.bin\n"), std::string::npos) << ini;
    RunResult r = run_program(KESTRUN_BINARY, "", "xboard\nprotover 2\nnew\ngo\nquit\n", dir);
    std::vector<std::string> lines =
        lines_from(r.output, "Rebel book loaded but tourbook is missed, using only mainbook");
    std::string move;
    for (size_t i = 1; i < lines.size(); i++)
        if (lines[i].rfind("move ", 0) == 0 && lines[i - 1] == "0 0 0 0 Book move") move = lines[i].substr(5, 4);
    EXPECT_TRUE(move == "e2e4" || move == "d2d4" || move == "c2c4") << r.output;
    // a key the user set is kept when the directory is laid out again
    write_file(dir + "/kestrun.ini", "ownbook off\n");
    ASSERT_EQ(system(command.c_str()), 0);
    ini = read_file(dir + "/kestrun.ini");
    EXPECT_EQ(ini.rfind("ownbook off\n", 0), 0u) << ini;
    EXPECT_EQ(ini.find("ownbook on"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\nmainbook mainbook.bin\n"), std::string::npos) << ini;
}

}  // namespace
