/*
 * Supplies the UCI side of the transcript tests: a pattern for search output, the fixed lines that
 * open a default session, and a reader that runs ahead to a wanted line. UCI_DIALECT hands the two
 * predicates to run_transcript_in, which uses them to tell search output from the lines a script
 * must name.
 */
#include <regex.h>

#include "test_uci.h"

bool is_uci_thinking_line(const std::string &line) {
    static const char *const FORM = "^info depth [0-9]+ score (cp -?[0-9]+|mate -?[0-9]+)( lowerbound)? nodes [0-9]+ "
                                    "nps [0-9]+ time [0-9]+ pv( [a-h][1-8][a-h][1-8][qrbn]?)+$";
    regex_t re;
    if (regcomp(&re, FORM, REG_EXTENDED | REG_NOSUB) != 0) return false;
    bool matched = regexec(&re, line.c_str(), 0, nullptr, 0) == 0;
    regfree(&re);
    return matched;
}

// With no mode lines, a "< " step meets everything that is not a thinking line, info strings
// included.
static bool no_mode_lines(const std::string &) { return false; }

const TranscriptDialect UCI_DIALECT = {no_mode_lines, is_uci_thinking_line};

std::string uci_handshake_lines() {
    return "< id name Kestrun v.4.66 QB\n"
           "< id author the Kestrun developers\n"
           "< option name Hash type spin default 32 min 1 max 4095\n"
           "< option name Clear Hash type button\n"
           "< option name Threads type spin default 1 min 1 max 64\n"
           "< option name OwnBook type check default false\n"
           "< option name Ponder type check default false\n"
           "< option name UCI_Chess960 type check default false\n"
           "< option name Move Overhead type spin default 10 min 0 max 5000\n"
           "< option name BookFile type string default <empty>\n"
           "< option name Rebel Book type check default true\n"
           "< option name GaviotaTbPath type string default ./egbb/\n"
           "< uciok\n";
}

// The prompt is a "~~ " step, a regular expression, so its last blank is optional.
std::string uci_prelude() {
    return "> uci\n"
           "~~ kestrun> ?\n" +
           uci_handshake_lines() + "< info string EgbbProbe not Loaded!\n";
}

// The time-out starts afresh for each line, so the whole call may take longer than timeout_ms.
bool read_until(EngineSession &s, const std::string &prefix, std::vector<std::string> &lines, int timeout_ms) {
    std::string line;
    while (session_read_line(s, line, timeout_ms)) {
        lines.push_back(line);
        if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
}
