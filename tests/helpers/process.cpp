/*
 * Runs whole programs for the tests, either through the shell with files for input and output or
 * on a pseudo-terminal, and collects the exit status and the output. Both runners block until the
 * program ends, and both pass the arguments through engine_args only when the program path equals
 * KESTRUN_BINARY.
 */
#include "tests/helpers/process.h"

#include <pty.h>
#include <termios.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/helpers/files.h"

std::string engine_args(const std::string &args) {
    // The bare text is searched for, so datadir anywhere in args, even inside a path, leaves them
    // unchanged.
    if (args.find("datadir") != std::string::npos) return args;
    return "datadir . " + args;
}

RunResult run_program(const std::string &program, const std::string &given_args, const std::string &input,
                      const std::string &workdir) {
    const std::string args = program == KESTRUN_BINARY ? engine_args(given_args) : given_args;
    std::string in_path = workdir + "/.stdin";
    std::string out_path = workdir + "/.stdout";
    write_file(in_path, input);
    // args stays unquoted so that the shell splits it into words, while the quoted paths may hold
    // spaces. If cd fails, && keeps the program from starting.
    std::string command = "cd '" + workdir + "' && '" + program + "' " + args + " < '" + in_path + "' > '" +
                          out_path + "' 2>/dev/null";
    int raw = system(command.c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.output = read_file(out_path);
    return result;
}

RunResult run_in_terminal(const std::string &program, const std::string &given_args, const std::string &input,
                          const std::string &workdir) {
    const std::string args = program == KESTRUN_BINARY ? engine_args(given_args) : given_args;
    // exec puts the program in the shell's place, so waitpid below reports the program's own
    // status.
    const std::string command = "cd '" + workdir + "' && exec '" + program + "' " + args;
    RunResult result{-1, ""};
    // Lines as typed, ended by Ctrl-D, but not echoed and with no line ends
    // rewritten; set before the program starts, so that no input meets others.
    termios t = {};
    t.c_cflag = CS8 | CREAD;
    // ISIG is left out, so a Ctrl-C byte in the input reaches the program as data and raises no
    // signal.
    t.c_lflag = ICANON;
    for (cc_t &c : t.c_cc) c = _POSIX_VDISABLE;
    t.c_cc[VEOF] = 4;
    t.c_cc[VMIN] = 1;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, &t, nullptr);
    if (pid < 0) return result;
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    // the input, then the end-of-file character, as Ctrl-D at the start of a line
    const std::string typed = input + "\x04";
    // The input should be empty or end in a line feed: after an unfinished line, Ctrl-D only hands
    // over that line and does not signal the end.
    if (write(master, typed.data(), typed.size()) != ssize_t(typed.size())) result.output = "(input not written)";
    char buf[4096];
    // Draining comes before waitpid, since a program blocked on a full terminal buffer would not
    // exit.
    for (;;) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;   // EIO once the program has closed the terminal
        result.output.append(buf, size_t(n));
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool lay_out_bitbases(const std::string &run) {
    const std::string command = std::string("KESTRUN_TOP='") + KESTRUN_SOURCE_DIR + "' KESTRUN_BUILD='" +
                                KESTRUN_BUILD_DIR + "' KESTRUN_RUN='" + run + "' bash '" + KESTRUN_SOURCE_DIR +
                                "/scripts/rundir.d/40-bitbases.sh'";
    return system(command.c_str()) == 0;
}
