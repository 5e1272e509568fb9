/*
 * Checks what the engine prints and sets at start-up from kestrun.ini, its arguments and the
 * console, and how table sizes follow from the settings. The Startup tests run the engine as a
 * separate process in a fresh folder, feed it input and compare its output line by line with the
 * shared banner and default lines. The Config tests call the reading and sizing functions in the
 * test's own process, so they work on the engine's global variables and tables, and what one step
 * sets is still there for the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/book.h"
#include "eval/cache.h"
#include "frontend/config.h"
#include "frontend/options.h"
#include "search/tt.h"
#include "tests/helpers/engine_session.h"
#include "tests/helpers/files.h"
#include "tests/helpers/process.h"

namespace {

// Four lines, two of them empty; what the engine says about its configuration starts at index 4.
const std::vector<std::string> BANNER = {
    "Kestrun v.4.66 QB is a chess engine with xboard protocol.",
    "",
    "\"help\" displays a list of commands.",
    "",
};

// The lines for a missing file show the defaults. The same values, such as 32 for hash and 5 for
// men, come back in the "keeping" messages when a file holds a bad value.
const std::vector<std::string> NO_FILE_LINES = {
    "Ini file kestrun.ini no found.",
    "Ownbook: on",
    "Table hash size: 32 Mb.",
    "Eval cache size: 4 Mb.",
    "Bitbases path: ./egbb/",
    "Bitbases men: 5",
    "Bitbases cache size: 32",
    "Time Percentage: 70",
    "GUI: arena",
};

// The first list is taken by value, so the shared constants stay unchanged when a test appends to
// the result.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The console as a person at a terminal meets it.
RunResult run_engine(const std::string &ini, const std::string &args, const std::string &input) {
    // A new folder for each run keeps a kestrun.ini of one test out of the next. An empty `ini`
    // means that no file is written, not that an empty one is.
    std::string dir = make_temp_dir();
    if (!ini.empty()) write_file(dir + "/kestrun.ini", ini);
    return run_in_terminal(KESTRUN_BINARY, args, input, dir);
}

TEST(Startup, WithoutConfigurationFile) {
    RunResult r = run_engine("", "", "quit\n");
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> expected = concat(BANNER, NO_FILE_LINES);
    // The prompt has no line feed after it, so it comes out as the last, unfinished line.
    expected.push_back("kestrun> ");
    EXPECT_EQ(split_lines(r.output), expected);
}

TEST(Startup, EndOfInputEndsWithStatusZero) {
    RunResult r = run_engine("", "", "");
    EXPECT_EQ(r.status, 0);
    // The last 9 characters are the whole prompt, its closing space included: end of input adds
    // nothing after it.
    EXPECT_EQ(r.output.substr(r.output.size() - 9), "kestrun> ");
}

TEST(Startup, EveryKeyIsEchoed) {
    // Two lines leave no trace in the output: the unknown key and the commented-out hash 64. The
    // key hash stands twice, and both values are echoed in file order, 2 and then 3.
    std::string ini =
        "ownbook off\nmainbook main.bin\ntourbook tour.bin\nhash 2\necache 1\npath /tmp/egbb/\n"
        "men 4\ncache_size 8\ntime_percentage 60\ngui winboard\nthreads 3\nunknown 5\n# hash 64\nhash 3\n";
    RunResult r = run_engine(ini, "", "quit\n");
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> expected = concat(BANNER, {
                                                           "Ini file kestrun.ini found.",
                                                           "ownbook off",
                                                           "mainbook: main.bin",
                                                           "tourbook: tour.bin",
                                                           "Table hash size 2 Mb.",
                                                           "Eval cache size 1 Mb.",
                                                           "Bitbases path: /tmp/egbb/",
                                                           "Bitbases men: 4",
                                                           "Bitbases cache size: 8",
                                                           "Time Percentage: 60",
                                                           "gui winboard",
                                                           "Threads: 3",
                                                           "Table hash size 3 Mb.",
                                                           "kestrun> ",
                                                       });
    EXPECT_EQ(split_lines(r.output), expected);
}

TEST(Startup, BrokenValuesAreReportedAndIgnored) {
    // This line has 409 characters and must pass without a word: neither a complaint about its
    // length nor its tail, hash 7, read as a setting.
    std::string long_comment = "#" + std::string(400, 'x') + " hash 7\n";
    // cut short, these would name another book: a file named by the first 4095 or 4351 characters
    std::string long_value = "mainbook " + std::string(4200, 'x') + "\n";
    // The two long lines meet different limits. The one above has 9 + 4200 = 4209 characters,
    // which fits a line of 4351 but not a value of 4095; this one has 9 + 5000 = 5009 and is too
    // long as a line.
    std::string long_line = "mainbook " + std::string(5000, 'x') + "\n";
    // 4096 lies one past the range. 4294967304 is 2^32 + 8, so a reader that kept the low 32 bits
    // would wrongly accept it as 8 Mb.
    std::string ini = "hash 0\nhash -5\nhash abc\nhash 4096\nhash 4294967304\necache\n hash 9\nmen many\ngui\n" +
                      long_comment + long_value + long_line +
                      "time_percentage 250\nthreads 0\nthreads 65\n";
    RunResult r = run_engine(ini, "", "quit\n");
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> expected = concat(BANNER, {
        "Ini file kestrun.ini found.",
        "Invalid hash value 0 in kestrun.ini (expected 1 to 4095 Mb), keeping 32.",
        "Invalid hash value -5 in kestrun.ini (expected 1 to 4095 Mb), keeping 32.",
        "Invalid hash value abc in kestrun.ini (expected 1 to 4095 Mb), keeping 32.",
        "Invalid hash value 4096 in kestrun.ini (expected 1 to 4095 Mb), keeping 32.",
        "Invalid hash value 4294967304 in kestrun.ini (expected 1 to 4095 Mb), keeping 32.",
        "No value for ecache in kestrun.ini, line ignored.",
        "No value for hash in kestrun.ini, line ignored.",   // the value must follow a key that starts the line
        "Invalid men value many in kestrun.ini (expected 0 to 32), keeping 5.",
        "No value for gui in kestrun.ini, line ignored.",
        "Value of mainbook in kestrun.ini longer than 4095 characters, line ignored.",
        "Line longer than 4351 characters in kestrun.ini, line ignored.",
        "Invalid time_percentage value 250 in kestrun.ini (expected 1 to 100), keeping 70.",
        "Invalid threads value 0 in kestrun.ini (expected 1 to 64), keeping 1.",
        "Invalid threads value 65 in kestrun.ini (expected 1 to 64), keeping 1.",
        "kestrun> ",
    });
    EXPECT_EQ(split_lines(r.output), expected);
}

// A GUI reads the engine through a pipe and may wait for its first lines
// before it sends anything (Scid does): they must not sit in a buffer.
TEST(Startup, FirstLinesReachAPipeBeforeAnyInput) {
    EngineSession s;
    ASSERT_TRUE(session_start(s, engine_args(""), make_temp_dir()));
    std::vector<std::string> lines;
    std::string line;
    // The count is tested before the read: once the 4 + 9 expected lines are in, another read
    // would wait for output that does not come before a command is sent.
    while (lines.size() < BANNER.size() + NO_FILE_LINES.size() && session_read_line(s, line, 20000))
        lines.push_back(line);
    EXPECT_EQ(lines, concat(BANNER, NO_FILE_LINES)) << session_log(s);
    // quit goes out after the comparison, so the lines above cannot have been pushed out by the
    // engine's exit.
    ASSERT_TRUE(session_send(s, "quit\n"));
    EXPECT_EQ(session_finish(s, 20000), 0);
}

// A kestrun.ini that is no regular file is no configuration: a directory of
// that name, or a FIFO (which must not hold up the start-up for a writer).
TEST(Startup, ConfigurationThatIsNoFileCountsAsMissing) {
    const char *makers[] = {"mkdir kestrun.ini", "mkfifo kestrun.ini"};
    for (const char *maker : makers) {
        std::string dir = make_temp_dir();
        ASSERT_EQ(system(("cd '" + dir + "' && " + maker).c_str()), 0) << maker;
        // The timeout command turns a start-up stuck on opening the FIFO into a non-zero status
        // after 20 seconds, where the test would otherwise hang.
        RunResult r = run_in_terminal("timeout", std::string("20 '") + KESTRUN_BINARY + "' datadir .", "quit\n", dir);
        EXPECT_EQ(r.status, 0) << maker;
        std::vector<std::string> expected = concat(BANNER, NO_FILE_LINES);
        expected.push_back("kestrun> ");
        EXPECT_EQ(split_lines(r.output), expected) << maker;
    }
}

// A NUL byte ends the text of its line: the line is read up to it, with no
// complaint about its length.
TEST(Startup, NulByteEndsTheLine) {
    // The length is given because a string built from the bare literal would stop at the NUL. It
    // is 6 for "hash 7", 1 for the NUL, 6 for " junk" with its line feed and 6 for the men line:
    // 19.
    std::string ini = std::string("hash 7\0 junk\nmen 3\n", 19);
    RunResult r = run_engine(ini, "", "quit\n");
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> expected = concat(BANNER, {
                                                           "Ini file kestrun.ini found.",
                                                           "Table hash size 7 Mb.",
                                                           "Bitbases men: 3",
                                                           "kestrun> ",
                                                       });
    EXPECT_EQ(split_lines(r.output), expected);
}

TEST(Startup, HelpPrintsSevenLines) {
    RunResult r = run_engine("", "", "help\nquit\n");
    std::vector<std::string> expected = concat(BANNER, NO_FILE_LINES);
    // The first prompt is a line of its own because the help text begins with a line break;
    // unknown words give none, and there the prompts run together on one line.
    expected.push_back("kestrun> ");
    expected.push_back("perft number - Total nodes account for a given depth from the position Start");
    expected.push_back("test - Test 30 positions 10 s, used to build a profile guided optimization");
    expected.push_back("bench - Run the built-in benchmark");
    expected.push_back("quit - Exit the program");
    expected.push_back("xboard - Switch to XBoard mode");
    expected.push_back("");
    expected.push_back("kestrun> ");
    EXPECT_EQ(split_lines(r.output), expected);
}

TEST(Startup, UnknownWordsEmptyAndOverlongLinesOnlyPromptAgain) {
    // Five lines that are no command, then quit: one prompt at the start and one after each of the
    // five make six. The 1000 characters must count as one line, since reading them in pieces
    // would add prompts. A carriage return before the line feed must not hide quit.
    std::string input = "\n   \nfoo bar\n" + std::string(1000, 'q') + "\n\r\nquit\r\n";
    RunResult r = run_engine("", "", input);
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> expected = concat(BANNER, NO_FILE_LINES);
    expected.push_back("kestrun> kestrun> kestrun> kestrun> kestrun> kestrun> ");
    EXPECT_EQ(split_lines(r.output), expected);
}

// Started by a GUI (input from a pipe) the console says nothing of its own
// after the start-up lines: the protocol's first line starts a line of its own.
TEST(Startup, NoPromptWhenTheInputIsNoTerminal) {
    struct Case {
        const char *input;
        const char *first_protocol_line;   // right after the start-up lines; nullptr: nothing more
    };
    const Case cases[] = {{"quit\n", nullptr},
                          {"xboard\nquit\n", "feature done=0"},
                          {"uci\nquit\n", "id name Kestrun v.4.66 QB"}};
    const std::vector<std::string> start = concat(BANNER, NO_FILE_LINES);
    for (const Case &c : cases) {
        // The argument turns the book off, yet the expected lines still say "Ownbook: on": they
        // report the defaults for a missing file, not the arguments.
        RunResult r = run_program(KESTRUN_BINARY, "ownbook off", c.input, make_temp_dir());
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> lines = split_lines(r.output);
        // This has to stop the test when lines are missing, because the range built below would
        // otherwise run past the end of the list.
        ASSERT_GE(lines.size(), start.size()) << r.output;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(start.size())), start);
        if (c.first_protocol_line) {
            ASSERT_GT(lines.size(), start.size()) << r.output;
            EXPECT_EQ(lines[start.size()], c.first_protocol_line);
        } else {
            EXPECT_EQ(lines.size(), start.size()) << r.output;
        }
    }
}

TEST(Startup, OutOfMemoryEndsWithStatusOne) {
#ifdef KESTRUN_SANITIZED
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
    std::string dir = make_temp_dir();
    // ulimit -v counts in units of 1024 bytes, so about 293 MB of address space is left and a 2000
    // MB table cannot be had. The limit is set in a shell of its own, which exec replaces with the
    // engine, so the test process keeps its own limits.
    std::string args = std::string("-c 'ulimit -v 300000; exec \"") + KESTRUN_BINARY + "\" hash 2000'";
    RunResult r = run_program("/bin/sh", args, "quit\n", dir);
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> lines = split_lines(r.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Out of memory allocating hash or evalcache.");
}

TEST(Config, EntryCountsFollowTheSizes) {
    struct Case {
        int hash, ecache;
        uint32_t hash_count, ecache_count;
    };
    // The hash table gets one entry for each 40 bytes, rounded down: 32 MB is 33554432 bytes, and
    // a fortieth of that is 838860.8, so 838860. The evaluation cache gets one for each 16 bytes,
    // 65536 to the megabyte.
    const Case cases[] = {{32, 4, 838860, 262144}, {64, 4, 1677721, 262144}, {128, 1, 3355443, 65536}};
    for (const Case &c : cases) {
        ASSERT_EQ(tt_resize(c.hash), 1);
        ASSERT_EQ(ecache_resize(c.ecache), 1);
        EXPECT_EQ(hash_entries, c.hash_count);
        EXPECT_EQ(ecache_entries, c.ecache_count);
    }
    // A refused size must leave the tables as they were, so the counts are still those of the last
    // accepted case, 128 and 1.
    for (int refused : {0, -1, MAX_TABLE_MB + 1}) {
        EXPECT_EQ(tt_resize(refused), 0) << refused;
        EXPECT_EQ(ecache_resize(refused), 0) << refused;
        EXPECT_EQ(hash_entries, 3355443u);
        EXPECT_EQ(ecache_entries, 65536u);
    }
    tt_free();
    ecache_free();
}

TEST(Config, ArgumentsWinOverTheFileAndOnlyExactOnEnablesTheBook) {
    std::string dir = make_temp_dir();
    // "On" with a capital is echoed as written but does not enable the book; the arguments further
    // down use the exact "on".
    write_file(dir + "/kestrun.ini", "hash 64\nownbook On\n");
    testing::internal::CaptureStdout();
    read_config_file((dir + "/kestrun.ini").c_str());
    std::string echoed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(echoed, "Ini file kestrun.ini found.\nTable hash size 64 Mb.\nownbook On\n");
    EXPECT_EQ(hash_mb, 64);
    // own_book is worked out from the setting by this call, so it has to be repeated after the
    // arguments are read.
    update_own_book();
    EXPECT_EQ(own_book, 0);

    // Arrays rather than literals, because argv holds pointers to writable characters. The last
    // word is a key without a value, which must leave the 128 before it in force.
    char prog[] = "kestrun", h[] = "hash", n[] = "128", o[] = "ownbook", v[] = "on", dangling[] = "hash";
    char *argv[] = {prog, h, n, o, v, dangling};
    read_arguments(6, argv);
    update_own_book();
    EXPECT_EQ(hash_mb, 128);
    EXPECT_EQ(own_book, 1);
}

}  // namespace

// memory N: a sixteenth to the evaluation caches, an eighth to the bitbase
// cache, the rest to the transposition table, which stops at its largest size,
// after each thread's pawn table; the engine's tables in whole 2 MB pages. What
// is accepted fits within N.
TEST(Config, MemoryIsSharedOutByOneRule) {
    struct Case {
        int total, threads, hash, ecache, bitbases;
    };
    // 64 MB for four threads: 8 go to the bitbases, a sixteenth is 4, or 1 a thread, raised to a
    // whole page of 2, and the pawn tables take 2 a thread, which leaves 64 - 8 - 8 - 8 = 40. With
    // 8 MB and one thread 3 are left, cut to 2. With 8000 MB the rest is 6498, held at 4094, the
    // largest even size below the limit of 4095.
    const Case cases[] = {
        {64, 1, 50, 4, 8},        {64, 4, 40, 2, 8},      {8, 1, 2, 2, 1},
        {256, 8, 192, 2, 32},     {8000, 1, 4094, 500, 1000},
        {8, 64, -249, 2, 1},      // too little for the threads: refused by set_memory
    };
    for (const Case &c : cases) {
        MemorySplit split = split_memory(c.total, c.threads);
        EXPECT_EQ(split.hash_mb, c.hash) << c.total << " " << c.threads;
        EXPECT_EQ(split.ecache_mb, c.ecache) << c.total << " " << c.threads;
        EXPECT_EQ(split.bitbase_cache_mb, c.bitbases) << c.total << " " << c.threads;
        if (split.hash_mb > 0) {
            // The evaluation cache and the pawn table count once per thread, the other two once in
            // all: 40 + (2 + 2) * 4 + 8 = 64 uses the second case up exactly.
            EXPECT_LE(split.hash_mb + (split.ecache_mb + PAWN_TABLE_MB) * c.threads + split.bitbase_cache_mb, c.total);
        }
    }
}
