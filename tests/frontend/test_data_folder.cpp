// Where the engine finds kestrun.ini, the books and the bitbases when a GUI
// starts it somewhere else than its run directory: beside the program
// (installed or in a build tree), in a folder named by an argument, and after
// `cmake --install` into a prefix.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/helpers/files.h"
#include "tests/helpers/process.h"
#include "tests/helpers/skip.h"
#include "tests/helpers/engine_session.h"

namespace {

const std::string BOOK_DIR = std::string(KESTRUN_SOURCE_DIR) + "/data/book/";

void run_shell(const std::string &command) { ASSERT_EQ(system(command.c_str()), 0) << command; }

// A data folder with the Rebel book and a kestrun.ini that names it by a
// relative name, and the engine binary copied to `program`.
void lay_out(const std::string &program, const std::string &data) {
    run_shell("mkdir -p '" + data + "' \"$(dirname '" + program + "')\"");
    run_shell("cp '" KESTRUN_BINARY "' '" + program + "'");
    for (const char *file : {"random1.bin", "random2.bin", "mainbook.bin"})
        run_shell("cp '" + BOOK_DIR + file + "' '" + data + "/'");
    write_file(data + "/kestrun.ini", "ownbook on\nmainbook mainbook.bin\n");
}

std::string line_starting(const std::string &output, const std::string &prefix) {
    for (const std::string &line : split_lines(output))
        if (line.rfind(prefix, 0) == 0) return line;
    return "";
}

// Each layout the engine is found in: where the program is and the folder
// beside it that holds its files.
TEST(DataFolder, FoundBesideTheProgramFromAnyWorkingDirectory) {
    struct Layout {
        const char *program;
        const char *data;
    };
    const Layout layouts[] = {
        {"prefix/bin/kestrun", "prefix/share/kestrun"},       // installed
        {"top/build/release/kestrun", "top/run"},              // build tree, scripts/prepare-rundir.sh's run/
        {"top/build/sanitize/kestrun", "top/run-sanitize"},    // the run directory of another build
    };
    for (const Layout &l : layouts) {
        SCOPED_TRACE(l.program);
        const std::string root = make_temp_dir(), elsewhere = make_temp_dir();
        lay_out(root + "/" + l.program, root + "/" + l.data);
        RunResult r = run_program(root + "/" + l.program, "", "xboard\nprotover 2\nnew\ngo\nquit\n", elsewhere);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.output.find("Ini file kestrun.ini found.\n"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("\nRebel book loaded but tourbook is missed, using only mainbook\n"), std::string::npos)
            << r.output;
        const std::string data = root + "/" + l.data;
        EXPECT_EQ(line_starting(r.output, "# Files in use:"),
                  "# Files in use: kestrun.ini " + data + "/kestrun.ini; books " + data + "/mainbook.bin; bitbases none");
        EXPECT_NE(r.output.find("\n0 0 0 0 Book move\n"), std::string::npos) << r.output;
    }
}

// The working directory comes first; a datadir argument comes before both;
// a datadir that is no folder is said so and the search goes on as without it.
TEST(DataFolder, WorkingDirectoryAndDatadirArgumentComeFirst) {
    const std::string root = make_temp_dir(), cwd = make_temp_dir(), named = make_temp_dir();
    lay_out(root + "/bin/kestrun", root + "/share/kestrun");
    write_file(cwd + "/kestrun.ini", "ownbook off\n");
    write_file(named + "/kestrun.ini", "ownbook off\nhash 2\n");
    const std::string program = root + "/bin/kestrun";
    struct Case {
        std::string args, ini, first_line;
    };
    const Case cases[] = {
        {"", cwd + "/kestrun.ini", ""},
        {"datadir " + named, named + "/kestrun.ini", ""},
        {"datadir " + named + "/kestrun.ini", cwd + "/kestrun.ini",
         "Data folder " + named + "/kestrun.ini is no folder; looking for kestrun.ini as without it."},
        {"datadir /no/such/folder hash 8", cwd + "/kestrun.ini",
         "Data folder /no/such/folder is no folder; looking for kestrun.ini as without it."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = run_program(program, c.args, "xboard\nquit\n", cwd);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(line_starting(r.output, "# Files in use:"),
                  "# Files in use: kestrun.ini " + c.ini + "; books off; bitbases none");
        std::vector<std::string> lines = split_lines(r.output);
        ASSERT_GT(lines.size(), 4u);
        if (!c.first_line.empty()) EXPECT_EQ(lines[4], c.first_line);
        else EXPECT_EQ(lines[4], "Ini file kestrun.ini found.");
    }
}

// cmake --install into a prefix, and the installed engine started from an
// unrelated folder: kestrun.ini, the book and the bitbases of the prefix in
// both protocols.
TEST(DataFolder, InstalledEngineFindsItsFilesInBothProtocols) {
    const std::string prefix = make_temp_dir(), elsewhere = make_temp_dir();
    run_shell("cmake --install '" KESTRUN_BUILD_DIR "' --prefix '" + prefix + "' > /dev/null");
    // the prefix as the engine spells it (the temporary folder may be reached through a link)
    char real[4096];
    ASSERT_NE(realpath(prefix.c_str(), real), nullptr);
    const std::string program = prefix + "/bin/kestrun", data = std::string(real) + "/share/kestrun/";
    const std::string lib = std::string(real) + "/lib/kestrun/";

    RunResult x = run_program(program, "", "xboard\nprotover 2\nnew\ngo\nquit\n", elsewhere);
    EXPECT_EQ(x.status, 0);
    std::string files = line_starting(x.output, "# Files in use:");
    EXPECT_EQ(files.rfind("# Files in use: kestrun.ini " + data + "kestrun.ini; books " + data + "mainbook.bin", 0), 0u)
        << x.output;
    EXPECT_NE(x.output.find("\n0 0 0 0 Book move\n"), std::string::npos) << x.output;

    RunResult u = run_program(program, "", "uci\nposition startpos\ngo wtime 10000 btime 10000\nquit\n", elsewhere);
    EXPECT_EQ(u.status, 0);
    EXPECT_EQ(line_starting(u.output, "info string Files in use:").rfind(
                  "info string Files in use: kestrun.ini " + data + "kestrun.ini; books " + data + "mainbook.bin", 0),
              0u)
        << u.output;
    EXPECT_NE(u.output.find("\ninfo string book move "), std::string::npos) << u.output;
    EXPECT_NE(u.output.find("option name BookFile type string default "), std::string::npos);

    SKIP_WITHOUT_BITBASE_LIBRARY();
    EXPECT_EQ(files.substr(files.size() - (std::string("; bitbases ") + lib).size()), "; bitbases " + lib);
    // a bitbase win in a position the tables know: king and queen against king
    RunResult k = run_program(program, "ownbook off",
                              "xboard\nsetboard 8/8/8/4k3/8/8/8/KQ6 w - - 0 1\nsd 3\ngo\nquit\n", elsewhere);
    EXPECT_NE(k.output.find("(bitbase win in "), std::string::npos) << k.output;
}

// The Debian package (cpack -G DEB) holds the copyright file Debian asks
// for and a manual page that man renders without a warning.
TEST(DataFolder, DebianPackageHoldsItsCopyrightAndManualPage) {
    if (system("command -v cpack dpkg-deb man > /dev/null") != 0)
        SKIP_WITHOUT_PACKAGE("cpack, dpkg-deb or man is missing (packages cmake, dpkg-dev, man-db)");
    const std::string dir = make_temp_dir();
    run_shell("cd '" + dir + "' && cpack -G DEB --config '" KESTRUN_BUILD_DIR "/CPackConfig.cmake' -B '" + dir +
              "' > cpack.log 2>&1");
    run_shell("dpkg-deb -x '" + dir + "'/kestrun_*.deb '" + dir + "/root'");
    const std::string copyright = read_file(dir + "/root/usr/share/doc/kestrun/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    EXPECT_NE(copyright.find("\nLicense: Expat\n"), std::string::npos);
    run_shell("MANWIDTH=200 man --warnings -l '" + dir + "/root/usr/share/man/man6/kestrun.6.gz' > '" + dir +
              "/page' 2> '" + dir + "/warnings'");
    EXPECT_EQ(read_file(dir + "/warnings"), "");
    const std::string page = read_file(dir + "/page");
    EXPECT_NE(page.find("kestrun - chess engine for xboard and UCI interfaces"), std::string::npos) << page;
    EXPECT_NE(page.find("datadir DIR"), std::string::npos) << page;
}

}  // namespace

namespace {

// A book or random table that is a FIFO, a folder or a device is no book: the
// engine says the file is missing and plays on (a FIFO must not hold it up).
TEST(DataFolder, BookFilesThatAreNoFilesCountAsMissing) {
    struct Case {
        const char *maker;   // run in the data folder after the book files are copied there
        const char *line;
    };
    const Case cases[] = {
        {"rm mainbook.bin && mkfifo mainbook.bin", "Missing obliged file mainbook. Rebel book not loaded!"},
        {"rm mainbook.bin && mkdir mainbook.bin", "Missing obliged file mainbook. Rebel book not loaded!"},
        {"rm mainbook.bin && ln -s /dev/zero mainbook.bin", "Missing obliged file mainbook. Rebel book not loaded!"},
        {"rm random2.bin && mkfifo random2.bin",
         "Missing obliged file(s)random1.bin and/or random2.bin. Rebel book not loaded!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.maker);
        const std::string dir = make_temp_dir();
        for (const char *file : {"random1.bin", "random2.bin", "mainbook.bin"})
            run_shell("cp '" + BOOK_DIR + file + "' '" + dir + "/'");
        write_file(dir + "/kestrun.ini", "ownbook on\nmainbook mainbook.bin\n");
        run_shell("cd '" + dir + "' && " + c.maker);
        RunResult r = run_program("timeout", "20 '" KESTRUN_BINARY "' datadir .", "xboard\nping 1\nquit\n", dir);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.output.find(std::string("\n") + c.line + "\n"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("\npong 1\n"), std::string::npos) << r.output;
    }
}

// egtpath gaviota and GaviotaTbPath with the bitbase folder of the build: the
// library is loaded from there, and a table win is seen in king and queen
// against king; a folder without the library hands the library its tables.
TEST(DataFolder, TablesFolderFromTheGui) {
    SKIP_WITHOUT_BITBASE_LIBRARY();
    const std::string egbb = KESTRUN_BUILD_DIR "/egbb";
    const std::string xboard = "> xboard\n<< feature done=0\n< EgbbProbe not Loaded!\n~ # Files in use: .*\n"
                               "> egtpath gaviota " + egbb + "\n"
                               "> setboard 8/8/8/4k3/8/8/8/KQ6 w - - 0 1\n> sd 3\n> go\n"
                               "~~ .*\\(bitbase win in [0-9]+ plies\\) \n~~ move [a-h][1-8][a-h][1-8] \n"
                               "> protover 2\n~~ feature option=\"GaviotaTbPath -path " + egbb + "/\"\n<< feature done=1\n"
                               "> egtpath gaviota /usr/share\n"
                               "> protover 2\n~~ feature option=\"GaviotaTbPath -path /usr/share/\"\n<< feature done=1\n> quit\n";
    std::string failure = run_transcript(xboard, "ownbook off");
    EXPECT_TRUE(failure.empty()) << failure;
}

}  // namespace

namespace {

// A folder whose name has at least `length` characters, in parts of at most
// 200 (one part of a name holds 255).
std::string long_folder(size_t length) {
    std::string name = make_temp_dir();
    while (name.size() < length) name += "/" + std::string(200, 'f');
    run_shell("mkdir -p '" + name + "'");
    return name;
}

// Data folders with names past 255 characters, named by datadir and found
// beside the program in a build tree, are used like any other.
TEST(DataFolder, LongNamesAreUsed) {
    const std::string named = long_folder(300), cwd = make_temp_dir();
    lay_out(named + "/bin/kestrun", named);
    RunResult r = run_program(KESTRUN_BINARY, "datadir " + named, "xboard\nquit\n", cwd);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(line_starting(r.output, "# Files in use:"),
              "# Files in use: kestrun.ini " + named + "/kestrun.ini; books " + named + "/mainbook.bin; bitbases none");

    const std::string top = long_folder(300) + "/top";
    lay_out(top + "/build/release/kestrun", top + "/run");
    r = run_program(top + "/build/release/kestrun", "", "xboard\nquit\n", cwd);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(line_starting(r.output, "# Files in use:"), "# Files in use: kestrun.ini " + top + "/run/kestrun.ini; books " +
                                                              top + "/run/mainbook.bin; bitbases none");
}

// A folder or book whose name holds a line feed or a double quote stays on
// its line in the Files in use line and in xboard's feature option and UCI's
// option lines (there as '?'): a GUI reads each line as one command.
TEST(DataFolder, NamesWithLineFeedsAndQuotesStayOnTheirLines) {
    const std::string parent = make_temp_dir(), named = parent + "/da\"ta\nfolder";
    ASSERT_EQ(mkdir(named.c_str(), 0700), 0);
    write_file(named + "/kestrun.ini", "ownbook off\npolyglot_book bo\"ok.bin\n");
    // a line feed breaks any line; a double quote ends a feature option's value
    const std::string shown = parent + "/da\"ta?folder", quoted = parent + "/da?ta?folder";
    RunResult x = run_program(KESTRUN_BINARY, "datadir '" + named + "'", "xboard\nprotover 2\nquit\n", parent);
    EXPECT_EQ(x.status, 0);
    const std::vector<std::string> lines = split_lines(x.output);
    auto has = [&lines](const std::string &line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("# Files in use: kestrun.ini " + shown + "/kestrun.ini; books off; bitbases none")) << x.output;
    EXPECT_TRUE(has("feature option=\"BookFile -file " + quoted + "/bo?ok.bin\"")) << x.output;
    EXPECT_TRUE(has("feature option=\"GaviotaTbPath -path " + quoted + "/egbb/\"")) << x.output;

    RunResult u = run_program(KESTRUN_BINARY, "datadir '" + named + "'", "uci\nquit\n", parent);
    EXPECT_EQ(u.status, 0);
    const std::vector<std::string> uci = split_lines(u.output);
    EXPECT_NE(std::find(uci.begin(), uci.end(), "option name BookFile type string default " + shown + "/bo\"ok.bin"),
              uci.end())
        << u.output;
    EXPECT_NE(std::find(uci.begin(), uci.end(),
                        "info string Files in use: kestrun.ini " + shown + "/kestrun.ini; books off; bitbases none"),
              uci.end())
        << u.output;
}

}  // namespace
