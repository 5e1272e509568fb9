/*
 * Runs the engine as a child process behind two pipes and plays a script of sent and expected
 * lines against it. A run starts the child, walks the script until a step fails, then closes the
 * engine's input, reads what is left and collects the exit status. EngineSession carries the pipe
 * ends, the bytes not yet split into lines, and the lines already delivered, which become the log
 * of a failure. An empty result means success.
 */
#include "test_xboard_session.h"

#include "support.h"

#include <fcntl.h>
#include <poll.h>
#include <regex.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

#include "support.h"

// The parentheses keep an alternation inside both anchors: without them "a|b" would become "^a|b$"
// and accept "ax". A pattern that does not compile counts as no match.
bool full_match(const std::string &line, const std::string &pattern) {
    regex_t re;
    if (regcomp(&re, ("^(" + pattern + ")$").c_str(), REG_EXTENDED | REG_NOSUB) != 0) return false;
    bool matched = regexec(&re, line.c_str(), 0, nullptr, 0) == 0;
    regfree(&re);
    return matched;
}

namespace {

// The steady clock keeps deadlines right when the system time is changed during a test.
long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Splits at white space only; quotes have no meaning, so an argument cannot contain a blank.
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

// On success the session owns the process and two descriptors, and session_finish must be called
// to reap the child. A failed chdir or execv still returns true here: it shows up later as exit
// status 126 or 127.
bool session_start(EngineSession &s, const std::string &args, const std::string &workdir) {
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0) return false;
    if (pipe(out_pipe) != 0) return false;
    std::vector<std::string> words = split_words(engine_args(args));
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        // Standard error is dropped, so the transcript sees standard output alone.
        int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) dup2(null_fd, 2);
        // The originals must go after dup2: a copy of in_pipe[1] kept in the child would hold its
        // own standard input open, and it would never see end of file.
        close(in_pipe[0]);
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        if (chdir(workdir.c_str()) != 0) _exit(126);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(KESTRUN_BINARY));
        // argv points into the strings of words, which must stay unchanged until execv.
        for (std::string &w : words) argv.push_back(&w[0]);
        argv.push_back(nullptr);
        execv(KESTRUN_BINARY, argv.data());
        // _exit skips the exit handlers and stdio buffers inherited from the test process.
        _exit(127);
    }
    // The parent gives up the engine's ends. If it kept out_pipe[1], reading would not report the
    // end of output when the engine exits.
    close(in_pipe[0]);
    close(out_pipe[1]);
    // Writing to an engine that has exited now returns an error instead of killing the test
    // process. The setting holds for the whole process.
    signal(SIGPIPE, SIG_IGN);
    s.pid = pid;
    s.to_engine = in_pipe[1];
    s.from_engine = out_pipe[0];
    return true;
}

// A pipe may take only part of the text, so the loop continues from the first unwritten byte. An
// error ends it silently; the script notices through a missing line or the exit status.
void session_send(EngineSession &s, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(s.to_engine, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}

// Delivers one line without its line end and records it in s.received. With "a\nb" in s.unread it
// returns "a" and leaves "b" for the next call. On time-out an incomplete line stays in s.unread.
bool session_read_line(EngineSession &s, std::string &line, int timeout_ms) {
    long long deadline = now_ms() + timeout_ms;
    for (;;) {
        size_t nl = s.unread.find('\n');
        if (nl != std::string::npos) {
            line = s.unread.substr(0, nl);
            s.unread.erase(0, nl + 1);
            s.received.push_back(line);
            return true;
        }
        // The rest is computed anew each round, so an engine that sends a line in small pieces
        // cannot stretch the deadline.
        long long left = deadline - now_ms();
        if (left <= 0 || s.from_engine < 0) return false;
        pollfd p = {s.from_engine, POLLIN, 0};
        // A time-out or an interrupted poll goes back to the top, where the deadline decides.
        if (poll(&p, 1, int(left)) <= 0) continue;
        char buf[4096];
        ssize_t n = read(s.from_engine, buf, sizeof buf);
        if (n <= 0) {
            close(s.from_engine);
            // The -1 marks the end of output: later calls return false at once instead of polling
            // a closed descriptor.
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

// Closing the input gives the engine end of file. The result is its exit status, or -1 if it died
// by a signal or had to be killed.
int session_finish(EngineSession &s, int timeout_ms) {
    if (s.to_engine >= 0) close(s.to_engine);
    s.to_engine = -1;
    long long deadline = now_ms() + timeout_ms;
    int status = 0;
    for (;;) {
        // waitpid has no time-out of its own, so it is asked without blocking every 10 ms.
        pid_t r = waitpid(s.pid, &status, WNOHANG);
        if (r == s.pid) break;
        if (now_ms() > deadline) {
            kill(s.pid, SIGKILL);
            // The killed child must still be reaped, or it would remain as a zombie.
            waitpid(s.pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string session_log(const EngineSession &s) {
    std::string text;
    for (const std::string &l : s.received) text += "    | " + l + "\n";
    return text;
}

bool is_mode_line(const std::string &line) {
    return line == "0 0 0 0 searching..." || line == "0 0 0 0 pondering..." || line == "0 0 0 0 Book move";
}

bool is_thinking_line(const std::string &line) {
    // iteration, score, centiseconds, nodes, then the variation, every field followed by a blank
    return full_match(line, "[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ ((([a-h][1-8][a-h][1-8](=[qrbn])?)|O-O|O-O-O) )+");
}

const TranscriptDialect XBOARD_DIALECT = {is_mode_line, is_thinking_line};

std::string run_transcript(const std::string &script, const std::string &args, const std::string &workdir) {
    return run_transcript_in(XBOARD_DIALECT, script, args, workdir);
}

// Uses a fresh directory when workdir is empty.
std::string run_transcript_in(const TranscriptDialect &dialect, const std::string &script, const std::string &args,
                              const std::string &workdir) {
    std::string dir = workdir.empty() ? make_temp_dir() : workdir;
    EngineSession s;
    if (!session_start(s, args, dir)) return "cannot start " KESTRUN_BINARY;
    const int timeout = transcript_timeout_ms();
    std::string failure;
    std::istringstream in(script);
    std::string step;
    int number = 0;

    // The next line that is not search output; thinking lines on the way must be well formed.
    auto next_plain = [&](std::string &line) -> bool {
        while (session_read_line(s, line, timeout)) {
            if (dialect.is_mode_line(line)) continue;
            if (dialect.is_thinking_line(line)) continue;
            return true;
        }
        return false;
    };

    while (failure.empty() && std::getline(in, step)) {
        number++;
        if (step.empty() || step[0] == '#') continue;
        std::string where = "script line " + std::to_string(number) + " (" + step + "): ";
        std::string line;
        // ">" sends an empty line, "> " a line, ">> " one ending in CR LF. "< " (exact) and "~ "
        // (pattern) check the next line that is not search output; "<< " and "~~ " skip whatever
        // comes before a match. "@ " and "@think" take the very next line, and "! " sleeps for
        // milliseconds.
        if (step == ">") {
            session_send(s, "\n");
        } else if (step.rfind(">> ", 0) == 0) {
            session_send(s, step.substr(3) + "\r\n");
        } else if (step.rfind("> ", 0) == 0) {
            session_send(s, step.substr(2) + "\n");
        } else if (step.rfind("<< ", 0) == 0) {
            std::string want = step.substr(3);
            bool found = false;
            while (!found && session_read_line(s, line, timeout)) found = line == want;
            if (!found) failure = where + "never seen";
        } else if (step.rfind("~~ ", 0) == 0) {
            std::string want = step.substr(3);
            bool found = false;
            while (!found && session_read_line(s, line, timeout)) found = full_match(line, want);
            if (!found) failure = where + "never seen";
        } else if (step.rfind("< ", 0) == 0) {
            std::string want = step.substr(2);
            if (!next_plain(line)) failure = where + "no line";
            else if (line != want) failure = where + "got \"" + line + "\"";
        } else if (step.rfind("~ ", 0) == 0) {
            if (!next_plain(line)) failure = where + "no line";
            else if (!full_match(line, step.substr(2))) failure = where + "got \"" + line + "\"";
        } else if (step == "@think") {
            if (!session_read_line(s, line, timeout)) failure = where + "no line";
            else if (!dialect.is_thinking_line(line)) failure = where + "got \"" + line + "\"";
        } else if (step.rfind("@ ", 0) == 0) {
            if (!session_read_line(s, line, timeout)) failure = where + "no line";
            else if (!full_match(line, step.substr(2))) failure = where + "got \"" + line + "\"";
        } else if (step.rfind("! ", 0) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(step.substr(2))));
        } else {
            failure = where + "unknown script step";
        }
    }
    if (failure.empty()) {
        // whatever comes after the script may only be search output
        close(s.to_engine);
        // Keeps session_finish from closing the same descriptor again.
        s.to_engine = -1;
        std::string line;
        while (failure.empty() && session_read_line(s, line, timeout))
            if (!dialect.is_mode_line(line) && !dialect.is_thinking_line(line)) failure = "unexpected line after the script: \"" + line + "\"";
    }
    // Also runs after a failed step, so the child is reaped in either case; the first failure
    // keeps precedence over the exit status.
    int status = session_finish(s, timeout);
    if (failure.empty() && status != 0) failure = "exit status " + std::to_string(status);
    if (!failure.empty()) failure += "\n  engine output:\n" + session_log(s);
    return failure;
}
