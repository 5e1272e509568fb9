// Shared helpers for the unit tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/xboard.h"
#include "search/timecontrol.h"

// Key tables filled and small tables allocated, once per test process.
void engine_init();

// The limits of a search to a fixed depth with no clock, as sd asks for it.
inline SearchLimits depth_limits(int depth, int mode = THINK) {
    SearchLimits limits;
    limits.mode = mode;
    limits.depth = depth;
    return limits;
}

// Sets up a position and starts a new game on it, or fails the current test.
void setup_or_fail(const char *fen);

// Plays a move given in coordinates (e2e4; a pawn reaching the last rank
// becomes a queen) as the protocol driver plays a game move: true when the
// move was legal and made.
bool play_coordinates(const char *text);
inline bool play_coordinates(const std::string &text) { return play_coordinates(text.c_str()); }

// True when the move (squares and type) is a legal move of the position; the
// position is left as it was.
bool is_legal_now(const Move &m);

struct RunResult {
    int status;            // exit status of the process
    std::string output;    // everything it wrote to standard output
};

// The engine's arguments as the tests start it: with "datadir ." in front
// (unless they name a data folder themselves), so that its files are those of
// the test's working directory and never a run directory laid out beside the
// build.
std::string engine_args(const std::string &args);

// Runs a program with the given arguments in a working directory, feeding it
// `input` on standard input (the engine binary with engine_args).
RunResult run_program(const std::string &program, const std::string &args, const std::string &input,
                      const std::string &workdir);

// The same with standard input and output on a pseudo-terminal, as for a
// person at the console (without echo or line-end translation).
RunResult run_in_terminal(const std::string &program, const std::string &args, const std::string &input,
                          const std::string &workdir);

// A fresh empty directory under the system's temporary directory, removed when the test ends.
std::string make_temp_dir();

// The project's data files (the test sets under tests/, the shipped book under
// data/) are reached through these, by their path from the top of the
// repository. A file that cannot be read fails the running test with its name,
// rather than leaving the test to fail later on an empty result.
std::string data_path(const std::string &path_in_repository);
std::ifstream open_data_file(const std::string &path_in_repository);
std::string read_data_file(const std::string &path_in_repository);

void write_file(const std::string &path, const std::string &content);
std::string read_file(const std::string &path);

std::vector<std::string> split_lines(const std::string &text);

// A test that needs an installed package skips when the package is missing,
// except where every package is sure to be there: ./test.sh installs them
// all and sets KESTRUN_NO_PACKAGE_SKIPS=1, and such a skip is a failure then.
// Macros, because the skip must return from the test body (or SetUp) itself.
bool package_skips_fail();
#define SKIP_WITHOUT_PACKAGE(message)                                                                      \
    do {                                                                                                   \
        if (package_skips_fail())                                                                          \
            GTEST_FAIL() << message << " (KESTRUN_NO_PACKAGE_SKIPS is set: every package must be installed)"; \
        GTEST_SKIP() << message;                                                                           \
    } while (0)

// Skips a test that needs the bitbase library over the Gaviota tables when the
// build left it out (the Gaviota library was missing).
#ifdef KESTRUN_BITBASE_LIBRARY
#define SKIP_WITHOUT_BITBASE_LIBRARY() static_cast<void>(0)
#else
#define SKIP_WITHOUT_BITBASE_LIBRARY() \
    SKIP_WITHOUT_PACKAGE("the bitbase library was not built (no Gaviota library, package libgaviotatb-dev)")
#endif

// Lays out the bitbase folder of a run directory in run, as ./run.sh does
// (the library and the tables under run/egbb/); false when the step fails.
bool lay_out_bitbases(const std::string &run);

// Fill the transposition table and every thread's evaluation cache with
// garbage / check that every byte of them is zero.
void poison_tables_for_test();
bool tables_are_zero_for_test();

// Runs body in a child process whose standard input is a pipe, writes input
// into the pipe write_after_ms later (in one write, as a GUI sends "time",
// "otim" and the move together), and returns the child's exit status (-1
// when it did not exit normally). With end_input the pipe is closed after
// the write, so that the child meets the end of its input.
template <typename F>
int in_child(F body, int write_after_ms, const char *input, bool end_input = false) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[0], 0);
        close(fds[0]);
        if (end_input) close(fds[1]);
        input_stops_search = xboard_input_stops_search;   // as the driver of a game does
        _exit(body());
    }
    close(fds[0]);
    usleep(useconds_t(write_after_ms) * 1000);
    if (write(fds[1], input, strlen(input)) != ssize_t(strlen(input))) return -1;
    if (end_input) close(fds[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!end_input) close(fds[1]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
