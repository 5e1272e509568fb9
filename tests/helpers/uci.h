// Helpers of the UCI driver's tests: what its search output looks like, and
// the start of every session.
#pragma once

#include <string>
#include <vector>

#include "tests/helpers/engine_session.h"

// "info depth D seldepth S multipv I score cp X | mate N [lowerbound] nodes N nps N
// hashfull H tbhits N time MS pv ...", or "info depth D currmove M currmovenumber N"
bool is_uci_thinking_line(const std::string &line);
extern const TranscriptDialect UCI_DIALECT;

// The options of a default session (own book off, no bitbases), as a
// transcript's lines, and the name in such a line (see option_lists.h).
std::string uci_option_lines();
std::string uci_option_name(const std::string &line);
// The identity and options of a default session, as a transcript's lines
// after "uci".
std::string uci_handshake_lines();
// uci as the first line, the console's prompt, the handshake and the missing
// bitbases' info string.
std::string uci_prelude();

// Lines up to and including the first that starts with `prefix`; false (with
// what came) on time-out or end of output.
bool read_until(EngineSession &s, const std::string &prefix, std::vector<std::string> &lines, int timeout_ms);

// A session past the handshake and the loaders' lines (kept in `lines`), own
// book off unless the arguments say otherwise.
struct UciSession {
    EngineSession s;
    std::vector<std::string> lines;   // everything read by the last call
    bool ok = false;

    explicit UciSession(const std::string &args = "ownbook off", std::string dir = "");
    ~UciSession();
    // Sends the lines and reads up to the first starting with `until`.
    bool exchange(const std::string &text, const std::string &until);
    std::string log() const { return session_log(s); }
};

// The figure after `word` in an info line, or -1.
long long info_figure(const std::string &line, const std::string &word);
