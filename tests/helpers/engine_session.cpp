/*
 * Talks to the engine as a child process and checks its answers against a script. session_start
 * forks the binary with pipes for input and output and a file for standard error; sending and
 * reading then work against deadlines, so a silent engine gives false instead of a hang.
 * run_transcript_in drives these step by step, keeps the first failure, closes the engine's input,
 * reads the remaining output and calls session_finish to collect the exit status. Lines read
 * gather in the session, and the log added to a failure is built from them.
 */
#include "tests/helpers/engine_session.h"

#include <fcntl.h>
#include <poll.h>
#include <regex.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "tests/helpers/files.h"
#include "tests/helpers/process.h"

bool full_match(const std::string &line, const std::string &pattern) {
    regex_t re;
    // The parentheses keep alternatives inside both anchors: "a|b" becomes "^(a|b)$", where
    // "^a|b$" would also accept "ax". A pattern that doesn't compile counts as no match.
    if (regcomp(&re, ("^(" + pattern + ")$").c_str(), REG_EXTENDED | REG_NOSUB) != 0) return false;
    bool matched = regexec(&re, line.c_str(), 0, nullptr, 0) == 0;
    regfree(&re);
    return matched;
}

namespace {

long long now_ms() {
    using namespace std::chrono;
    // The steady clock keeps deadlines right when the system time is changed during a test.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::vector<std::string> split_words(const std::string &text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

}  // namespace

int transcript_timeout_ms() {
#ifdef KESTRUN_SANITIZED
    return 120000;
#else
    return 30000;
#endif
}

// Well inside the test runner's own limit, so that the failure is ours, with
// the engine's output, and not a bare time-out of the whole test.
int transcript_total_timeout_ms() { return 4 * transcript_timeout_ms(); }

bool session_start(EngineSession &s, const std::string &args, const std::string &workdir) {
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0) return false;
    if (pipe(out_pipe) != 0) return false;
    // Arguments are split at blanks with no quoting, so a single argument can't contain one.
    std::vector<std::string> words = split_words(engine_args(args));
    const char *tmp = getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrun-stderr-XXXXXX";
    // mkstemp writes the final name over the X's, so it needs the string's own writable buffer;
    // unlink below then uses that name.
    int stderr_fd = mkstemp(&name[0]);
    if (stderr_fd < 0) return false;
    unlink(name.c_str());   // the descriptors keep it while the session lasts
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(stderr_fd, 2);
        close(stderr_fd);
        close(in_pipe[0]);
        // The child must drop its copy of the write end, or its standard input would stay open
        // after the test closes its side and the engine would see no end of input.
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        // The parent has already gone on by now, so a failed chdir or exec shows up later as exit
        // status 126 or 127 from session_finish. _exit leaves the stdio buffers copied from the
        // test process unflushed.
        if (chdir(workdir.c_str()) != 0) _exit(126);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(KESTRUN_BINARY));
        for (std::string &w : words) argv.push_back(&w[0]);
        argv.push_back(nullptr);
        execv(KESTRUN_BINARY, argv.data());
        _exit(127);
    }
    close(in_pipe[0]);
    // While the parent held this write end, reading the engine's output could not reach its end
    // after the engine exits.
    close(out_pipe[1]);
    s.stderr_file = stderr_fd;
    // Writing to an engine that has died then returns an error, which session_send turns into
    // false, instead of killing the test process.
    signal(SIGPIPE, SIG_IGN);
    s.pid = pid;
    s.to_engine = in_pipe[1];
    s.from_engine = out_pipe[0];
    return true;
}

bool session_send(EngineSession &s, const std::string &text, int timeout_ms) {
    long long deadline = now_ms() + timeout_ms;
    size_t done = 0;
    while (done < text.size()) {
        long long left = deadline - now_ms();
        if (left <= 0 || s.to_engine < 0) return false;
        // a full pipe waits for the engine to read, at most until the deadline
        pollfd p = {s.to_engine, POLLOUT, 0};
        if (poll(&p, 1, int(left)) <= 0) continue;
        if (p.revents & (POLLERR | POLLHUP)) return false;
        // poll promises room for some bytes, not for all, and a blocking write of a long text
        // could sleep past the deadline. Non-blocking, it takes what fits: if 65536 of 100000
        // bytes go in, done moves on and the next round sends the other 34464.
        int flags = fcntl(s.to_engine, F_GETFL);
        fcntl(s.to_engine, F_SETFL, flags | O_NONBLOCK);
        ssize_t n = write(s.to_engine, text.data() + done, text.size() - done);
        fcntl(s.to_engine, F_SETFL, flags);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool session_read_line(EngineSession &s, std::string &line, int timeout_ms) {
    long long deadline = now_ms() + timeout_ms;
    for (;;) {
        // Lines already buffered are served before the clock is looked at, so even a time-out of 0
        // returns them. With "a\nb\nc" unread, two calls give "a" and "b", and "c" waits for its
        // line end or the end of output.
        size_t nl = s.unread.find('\n');
        if (nl != std::string::npos) {
            line = s.unread.substr(0, nl);
            s.unread.erase(0, nl + 1);
            s.received.push_back(line);
            return true;
        }
        long long left = deadline - now_ms();
        if (left <= 0 || s.from_engine < 0) return false;
        pollfd p = {s.from_engine, POLLIN, 0};
        if (poll(&p, 1, int(left)) <= 0) continue;
        char buf[4096];
        ssize_t n = read(s.from_engine, buf, sizeof buf);
        if (n <= 0) {
            close(s.from_engine);
            // The -1 makes later calls return false at once when nothing is buffered, instead of
            // polling a closed descriptor.
            s.from_engine = -1;
            if (!s.unread.empty()) {   // a last line without its line end
                line = s.unread;
                s.unread.clear();
                s.received.push_back(line);
                return true;
            }
            return false;
        }
        s.unread.append(buf, size_t(n));
    }
}

int session_finish(EngineSession &s, int timeout_ms) {
    // End of input is the engine's signal to stop. The -1 set next prevents a second close and
    // makes a later session_send fail.
    if (s.to_engine >= 0) close(s.to_engine);
    s.to_engine = -1;
    long long deadline = now_ms() + timeout_ms;
    int status = 0;
    for (;;) {
        // waitpid has no time-out of its own, so it is polled every 10 ms until the deadline.
        pid_t r = waitpid(s.pid, &status, WNOHANG);
        if (r == s.pid) break;
        if (now_ms() > deadline) {
            kill(s.pid, SIGKILL);
            // SIGKILL can't be ignored, so this blocking wait ends soon and leaves no zombie
            // behind.
            waitpid(s.pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The file stays open past session_finish because run_transcript_in still reads it after the
// engine has ended.
EngineSession::~EngineSession() {
    if (stderr_file >= 0) close(stderr_file);
}

std::string session_stderr(const EngineSession &s) {
    // The length gathered so far is the next offset to read, so each call starts at the beginning
    // of the file and can be repeated.
    std::string text;
    char buf[4096];
    ssize_t n;
    // pread leaves the offset the engine writes at alone
    while (s.stderr_file >= 0 && (n = pread(s.stderr_file, buf, sizeof buf, off_t(text.size()))) > 0)
        text.append(buf, size_t(n));
    return text;
}

std::string session_log(const EngineSession &s) {
    std::string text;
    for (const std::string &l : s.received) text += "    | " + l + "\n";
    const std::string errors = session_stderr(s);
    if (!errors.empty()) {
        text += "  standard error:\n";
        std::istringstream in(errors);
        for (std::string l; std::getline(in, l);) text += "    ! " + l + "\n";
    }
    return text;
}

bool is_mode_line(const std::string &line) {
    return line == "0 0 0 0 searching..." || line == "0 0 0 0 pondering..." || line == "0 0 0 0 Book move";
}

// "3 25 4 120 e2e4 e7e5 " matches. Without the final blank it doesn't, nor does a line with no
// move after the four numbers.
bool is_thinking_line(const std::string &line) {
    // iteration, score, centiseconds, nodes, then the variation, every field followed by a blank
    return full_match(line, "[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ ((([a-h][1-8][a-h][1-8](=[qrbn])?)|O-O|O-O-O) )+");
}

const TranscriptDialect XBOARD_DIALECT = {is_mode_line, is_thinking_line};

std::string run_transcript(const std::string &script, const std::string &args, const std::string &workdir) {
    return run_transcript_in(XBOARD_DIALECT, script, args, workdir);
}

std::string run_transcript_in(const TranscriptDialect &dialect, const std::string &script, const std::string &args,
                              const std::string &workdir) {
    std::string dir = workdir.empty() ? make_temp_dir() : workdir;
    EngineSession s;
    if (!session_start(s, args, dir)) return "cannot start " KESTRUN_BINARY;
    // A single wait shrinks as this deadline nears: with 30 s allowed per wait and 10 s left in
    // total it gets 10 s, and past the deadline it gets 0.
    const long long deadline = now_ms() + transcript_total_timeout_ms();
    // each wait, and never past the transcript's own end
    auto timeout_left = [&]() { return int(std::max(0LL, std::min<long long>(transcript_timeout_ms(), deadline - now_ms()))); };
    std::string failure;
    std::istringstream in(script);
    std::string step;
    int number = 0;

    // The next line that is not search output; thinking lines on the way must be well formed.
    auto next_plain = [&](std::string &line) -> bool {
        // The wait is worked out again for each line, so steady search output can use up the total
        // time but not one fixed wait.
        while (session_read_line(s, line, timeout_left())) {
            if (dialect.is_mode_line(line)) continue;
            if (dialect.is_thinking_line(line)) continue;
            return true;
        }
        return false;
    };

    while (failure.empty() && std::getline(in, step)) {
        // Blank and comment lines are counted too, so the number in a failure is the line's place
        // in the script.
        number++;
        if (step.empty() || step[0] == '#') continue;
        std::string where = "script line " + std::to_string(number) + " (" + step + "): ";
        std::string line;
        // Steps met from buffered lines succeed even with a wait of 0, so the deadline needs a
        // check of its own here.
        if (now_ms() >= deadline) {
            failure = where + "the transcript ran past its time-out of " +
                      std::to_string(transcript_total_timeout_ms() / 1000) + " s";
        } else if (step == ">" || step.rfind("> ", 0) == 0 || step.rfind(">> ", 0) == 0) {
            // ">> go" sends "go\r\n" and "> go" sends "go\n". The lone ">" is handled first, so
            // step[1] is looked at only where a second character exists.
            std::string text = step == ">" ? "\n" : step[1] == '>' ? step.substr(3) + "\r\n" : step.substr(2) + "\n";
            if (!session_send(s, text, timeout_left())) failure = where + "the engine did not take the line";
        } else if (step.rfind("<< ", 0) == 0) {
            // Lines skipped here are used up: a later step can't match them, though they remain in
            // the log.
            std::string want = step.substr(3);
            bool found = false;
            while (!found && session_read_line(s, line, timeout_left())) found = line == want;
            if (!found) failure = where + "never seen";
        } else if (step.rfind("~~ ", 0) == 0) {
            std::string want = step.substr(3);
            bool found = false;
            while (!found && session_read_line(s, line, timeout_left())) found = full_match(line, want);
            if (!found) failure = where + "never seen";
        } else if (step.rfind("< ", 0) == 0) {
            std::string want = step.substr(2);
            if (!next_plain(line)) failure = where + "no line";
            else if (line != want) failure = where + "got \"" + line + "\"";
        } else if (step.rfind("~ ", 0) == 0) {
            if (!next_plain(line)) failure = where + "no line";
            else if (!full_match(line, step.substr(2))) failure = where + "got \"" + line + "\"";
        } else if (step == "@think") {
            // Unlike the steps using next_plain, this one passes over nothing, so a mode line
            // arriving first fails it.
            if (!session_read_line(s, line, timeout_left())) failure = where + "no line";
            else if (!dialect.is_thinking_line(line)) failure = where + "got \"" + line + "\"";
        } else if (step.rfind("@ ", 0) == 0) {
            if (!session_read_line(s, line, timeout_left())) failure = where + "no line";
            else if (!full_match(line, step.substr(2))) failure = where + "got \"" + line + "\"";
        } else if (step.rfind("! ", 0) == 0) {
            // Output arriving during the pause isn't lost; it waits in the pipe for the next step
            // that reads.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(step.substr(2))));
        } else {
            failure = where + "unknown script step";
        }
    }
    if (failure.empty()) {
        // whatever comes after the script may only be search output
        close(s.to_engine);
        s.to_engine = -1;
        std::string line;
        // The loop also ends quietly on a time-out. An engine still running then is caught by
        // session_finish, whose -1 becomes the failure.
        while (failure.empty() && session_read_line(s, line, timeout_left()))
            if (!dialect.is_mode_line(line) && !dialect.is_thinking_line(line)) failure = "unexpected line after the script: \"" + line + "\"";
    }
    // With the total used up timeout_left gives 0, and the floor still leaves the engine a second
    // to exit on its closed input before it is killed.
    int status = session_finish(s, std::max(timeout_left(), 1000));
    // Each check runs only while no failure is noted, so the first cause is reported and not its
    // after-effects, such as the -1 of a killed engine.
    if (failure.empty() && status != 0) failure = "exit status " + std::to_string(status);
    if (failure.empty() && !session_stderr(s).empty()) failure = "the engine wrote on standard error";
    if (!failure.empty() && now_ms() >= deadline)
        failure += " (the transcript's own time-out of " + std::to_string(transcript_total_timeout_ms() / 1000) +
                   " s was reached)";
    if (!failure.empty()) failure += "\n  engine output:\n" + session_log(s);
    return failure;
}
