/*
 * Describes what the engine prints over UCI as fixed text and patterns, and drives a live session
 * with it. The text builders nest: the option lines go into the handshake, and the handshake into
 * the prelude. A session's constructor and its later exchanges both send text and then collect
 * lines through the same reading loop, which leaves what it read in the session's line list.
 */
#include "tests/helpers/uci.h"

#include <cstdlib>

#include "tests/helpers/files.h"

bool is_uci_thinking_line(const std::string &line) {
    static const char *const FORM =
        "info depth [0-9]+ seldepth [0-9]+ multipv [0-9]+ score (cp -?[0-9]+|mate -?[0-9]+)( lowerbound)? "
        "nodes [0-9]+ nps [0-9]+ hashfull [0-9]+ tbhits [0-9]+ time [0-9]+ pv( [a-h][1-8][a-h][1-8][qrbn]?)+";
    // The whole line has to match, so an info line with a field missing, added or out of order is
    // not a thinking line.
    static const char *const CURRMOVE = "info depth [0-9]+ currmove [a-h][1-8][a-h][1-8][qrbn]? currmovenumber [0-9]+";
    return full_match(line, FORM) || full_match(line, CURRMOVE);
}

// UCI_DIALECT needs a predicate here; this one claims no line at all.
static bool no_mode_lines(const std::string &) { return false; }

const TranscriptDialect UCI_DIALECT = {no_mode_lines, is_uci_thinking_line};

std::string uci_option_lines() {
    return "< option name Hash type spin default 32 min 1 max 4095\n"
           "< option name Clear Hash type button\n"
           "< option name Threads type spin default 1 min 1 max 64\n"
           "< option name OwnBook type check default false\n"
           "< option name Ponder type check default false\n"
           "< option name UCI_Chess960 type check default false\n"
           "< option name Move Overhead type spin default 10 min 0 max 5000\n"
           "< option name BookFile type string default <empty>\n"
           "< option name Rebel Book type check default true\n"
           "< option name GaviotaTbPath type string default ./egbb/\n"
           "< option name MultiPV type spin default 1 min 1 max 64\n"
           "< option name UCI_AnalyseMode type check default false\n"
           "< option name UCI_LimitStrength type check default false\n"
           "< option name UCI_Elo type spin default 1350 min 1350 max 2000\n"
           "< option name Skill Level type spin default 20 min 0 max 20\n"
           "< option name Random Seed type spin default 0 min 0 max 2147483647\n"
           "< option name SyzygyPath type string default <empty>\n"
           "< option name SyzygyProbeDepth type spin default 1 min 1 max 100\n"
           "< option name Syzygy50MoveRule type check default true\n"
           "< option name SyzygyProbeLimit type spin default 7 min 0 max 7\n";
}

std::string uci_option_name(const std::string &line) {
    static const std::string START = "option name ", END = " type ";
    // For "option name Hash type spin ..." the end is at 16 and the prefix is 12 long, so the 4
    // characters "Hash" are returned. A name may contain blanks, since only " type " ends it.
    const size_t end = line.find(END);
    if (line.rfind(START, 0) != 0 || end == std::string::npos) return "";
    return line.substr(START.size(), end - START.size());
}

std::string uci_handshake_lines() {
    return "< id name Kestrun v.4.66 QB\n"
           "< id author the Kestrun developers\n" +
           uci_option_lines() + "< uciok\n";
}

std::string uci_prelude() {
    // the console's lines come first; the identity starts the protocol
    return "> uci\n<" + uci_handshake_lines() +
           "< info string EgbbProbe not Loaded!\n"
           "< info string Files in use: kestrun.ini none; books off; bitbases none\n";
}

// Appends to lines without clearing them, and the matching line is kept too. The timeout is handed
// afresh to each read, so it does not bound the whole wait.
bool read_until(EngineSession &s, const std::string &prefix, std::vector<std::string> &lines, int timeout_ms) {
    std::string line;
    while (session_read_line(s, line, timeout_ms)) {
        lines.push_back(line);
        if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

UciSession::UciSession(const std::string &args, std::string dir) {
    if (dir.empty()) dir = make_temp_dir();
    // A failed start leaves ok false and lines empty.
    if (!session_start(s, args, dir)) return;
    // readyok comes after the loaders' lines
    session_send(s, "uci\nisready\n");
    ok = read_until(s, "readyok", lines, transcript_timeout_ms());
}

UciSession::~UciSession() {
    // Only a session whose input descriptor is open is finished.
    if (s.to_engine >= 0) session_finish(s, transcript_timeout_ms());
}

bool UciSession::exchange(const std::string &text, const std::string &until) {
    // Drops the previous answer, so that lines holds this exchange alone.
    lines.clear();
    session_send(s, text);
    return read_until(s, until, lines, transcript_timeout_ms());
}

long long info_figure(const std::string &line, const std::string &word) {
    size_t at = line.find(" " + word + " ");
    if (line.rfind("info ", 0) != 0 || at == std::string::npos) return -1;
    // The 2 skips the blanks around the word: in "info depth 12 ..." the match is at 4, and 4 + 5
    // + 2 = 11 is where "12" begins. A word followed by text, as score is by cp, gives 0.
    return atoll(line.c_str() + at + word.size() + 2);
}
