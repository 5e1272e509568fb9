// Helpers of the UCI driver's tests: what its search output looks like, and
// the start of every session.
#pragma once

#include <string>
#include <vector>

#include "test_xboard_session.h"

// "info depth D score cp X | mate N [lowerbound] nodes N nps N time MS pv ..."
bool is_uci_thinking_line(const std::string &line);
extern const TranscriptDialect UCI_DIALECT;

// The identity and options of a default session (own book off, no
// bitbases), as a transcript's lines after "uci".
std::string uci_handshake_lines();
// uci as the first line, the console's prompt, the handshake and the missing
// bitbases' info string.
std::string uci_prelude();

// Lines up to and including the first that starts with `prefix`; false (with
// what came) on time-out or end of output.
bool read_until(EngineSession &s, const std::string &prefix, std::vector<std::string> &lines, int timeout_ms);
