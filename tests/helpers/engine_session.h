// A conversation with the real engine binary over pipes, as a GUI holds it:
// lines are sent when the script says so and the engine's lines are read as
// they come, with a time-out.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct EngineSession {
    pid_t pid = -1;
    int to_engine = -1;
    int from_engine = -1;
    std::string unread;                 // bytes read but not yet split into lines
    std::vector<std::string> received;  // every line so far, for failure messages
    int stderr_file = -1;               // the engine's standard error (a sanitizer's report), a file without a name

    EngineSession() = default;
    EngineSession(const EngineSession &) = delete;
    EngineSession &operator=(const EngineSession &) = delete;
    ~EngineSession();
};

// Starts the binary with blank-separated arguments in workdir; its standard
// error is kept in a file of its own.
bool session_start(EngineSession &s, const std::string &args, const std::string &workdir);
// Sends text as it stands; false when the engine has not taken it all within
// the time-out (it has stopped reading its input) or has closed its input.
bool session_send(EngineSession &s, const std::string &text, int timeout_ms = 30000);
// The next line (without its line end); false on time-out or end of output.
bool session_read_line(EngineSession &s, std::string &line, int timeout_ms);
// Closes the engine's input, waits for it to end (killing it after the time-out)
// and returns its exit status, or -1 when it was killed or died by a signal.
int session_finish(EngineSession &s, int timeout_ms);
// The lines received, then whatever the engine wrote on standard error.
std::string session_log(const EngineSession &s);
std::string session_stderr(const EngineSession &s);

// The whole line matches the POSIX extended regular expression.
bool full_match(const std::string &line, const std::string &pattern);

// Lines that the search prints on its own account and that a transcript only
// matches by pattern: thinking lines, "0 0 0 0 searching..." and the like.
bool is_thinking_line(const std::string &line);
bool is_mode_line(const std::string &line);

// Runs a transcript against the engine; returns an empty string when every
// expectation held, else what went wrong. The script's lines:
//   > TEXT      send TEXT and a line feed (">" alone sends an empty line)
//   >> TEXT     send TEXT with a carriage return and a line feed
//   < TEXT      the next line that is not thinking output equals TEXT
//   ~ REGEX     the next line that is not thinking output matches REGEX (POSIX extended, whole line)
//   @ REGEX     the very next line matches REGEX
//   @think      the very next line is a thinking line with a variation
//   << TEXT     skip lines up to one that equals TEXT
//   ~~ REGEX    skip lines up to one that matches REGEX
//   ! MS        wait MS milliseconds
//   # ...       comment
// (and the option lists "< @options" and "<+ LINE" of option_lists.h,
// which the protocols' transcript tests expand before the run).
// Every thinking line passed over must have the thinking-line form; after the
// script the engine's input is closed and everything it still prints must be
// thinking output, and it must exit with status 0 without a word on standard
// error. The whole transcript has a time-out of its own
// (transcript_total_timeout_ms): an engine that stops reading or answering
// fails it with what it printed, instead of hanging the test.
std::string run_transcript(const std::string &script, const std::string &args = "ownbook off",
                           const std::string &workdir = "");

// The lines of a protocol that a transcript passes over as search output
// (mode lines, and thinking lines whose form is checked), and what @think
// matches. run_transcript speaks xboard's.
struct TranscriptDialect {
    bool (*is_mode_line)(const std::string &line);
    bool (*is_thinking_line)(const std::string &line);
};
extern const TranscriptDialect XBOARD_DIALECT;
std::string run_transcript_in(const TranscriptDialect &dialect, const std::string &script,
                              const std::string &args = "ownbook off", const std::string &workdir = "");

// Every expectation is waited for at most this long.
int transcript_timeout_ms();
// And a whole transcript, from the start of the engine to its exit.
int transcript_total_timeout_ms();
