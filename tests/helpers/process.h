// Programs the tests run as a whole: the engine binary, the companion tool
// and the project's scripts, their input given at once and their output read
// when they have ended. A conversation line by line is engine_session.h's.
#pragma once

#include <string>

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

// Lays out the bitbase folder of a run directory in run, as ./run.sh does
// (the library and the tables under run/egbb/); false when the step fails.
bool lay_out_bitbases(const std::string &run);
