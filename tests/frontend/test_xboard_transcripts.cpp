// The protocol driver against the real binary: lines in, exact lines out,
// thinking lines matched by their form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "board/attack.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "board/position.h"
#include "board/variant.h"
#include "frontend/input.h"
#include "search/ordering.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"
#include "tests/helpers/option_lists.h"
#include "tests/helpers/process.h"
#include "tests/helpers/engine_session.h"

namespace {

// The feature line and the options of a default session, as a transcript's lines.
const std::string FEATURE_LINE =
    "< feature myname=\"Kestrun v.4.66 QB\" ping=1 setboard=1 playother=1 draw=0 sigint=0 sigterm=0 "
    "variants=\"normal,nocastle,fischerandom\" colors=0 ics=1 smp=1 analyze=1 memory=1 egt=\"gaviota,syzygy\" nps=1 exclude=1\n";
const std::string OPTION_LINES =
    "< feature option=\"Clear Hash -button\"\n"
    "< feature option=\"OwnBook -check 0\"\n"
    "< feature option=\"Move Overhead -spin 10 0 5000\"\n"
    "< feature option=\"BookFile -file \"\n"
    "< feature option=\"Rebel Book -check 1\"\n"
    "< feature option=\"GaviotaTbPath -path ./egbb/\"\n"
    "< feature option=\"MultiPV -spin 1 1 64\"\n"
    "< feature option=\"UCI_LimitStrength -check 0\"\n"
    "< feature option=\"UCI_Elo -spin 1350 1350 2000\"\n"
    "< feature option=\"Skill Level -spin 20 0 20\"\n"
    "< feature option=\"Random Seed -spin 0 0 2147483647\"\n"
    "< feature option=\"SyzygyPath -path <empty>\"\n"
    "< feature option=\"SyzygyProbeDepth -spin 1 1 100\"\n"
    "< feature option=\"Syzygy50MoveRule -check 1\"\n"
    "< feature option=\"SyzygyProbeLimit -spin 7 0 7\"\n";
const std::string FEATURES = FEATURE_LINE + OPTION_LINES;

// The option's name in a feature option="NAME -KIND ..." line.
std::string xboard_option_name(const std::string &line) {
    static const std::string START = "feature option=\"", END = " -";
    const size_t end = line.find(END, START.size());
    if (line.rfind(START, 0) != 0 || end == std::string::npos) return "";
    return line.substr(START.size(), end - START.size());
}

// Start-up and handshake as xboard begins every session (no book, no bitbases).
const std::string PRELUDE = "> xboard\n"
                            "<< feature done=0\n"
                            "< EgbbProbe not Loaded!\n"
                            "< # Files in use: kestrun.ini none; books off; bitbases none\n"
                            "> protover 2\n"
                            + FEATURES +
                            "< feature done=1\n";

std::string fixture(const std::string &name) {
    std::string text = read_data_file("tests/transcripts/xboard/" + name);
    EXPECT_FALSE(text.empty()) << name;
    return expand_option_lists(text, OPTION_LINES, xboard_option_name);
}

void expect_transcript(const std::string &name, bool with_prelude = true) {
    std::string script = (with_prelude ? PRELUDE : "") + fixture(name);
    std::string failure = run_transcript(script);
    EXPECT_TRUE(failure.empty()) << name << ": " << failure;
}

TEST(XboardTranscript, Handshake) { expect_transcript("protover.txt", false); }
TEST(XboardTranscript, NewMoveGoForcePlayother) { expect_transcript("play.txt"); }
TEST(XboardTranscript, SetboardLeavesForceMode) { expect_transcript("setboard.txt"); }
TEST(XboardTranscript, BadInputAndRefusedPositions) { expect_transcript("bad_input.txt"); }
TEST(XboardTranscript, Promotion) { expect_transcript("promotion.txt"); }
TEST(XboardTranscript, CastlingNormalAndChess960) { expect_transcript("castling.txt"); }
TEST(XboardTranscript, UndoAndRemove) { expect_transcript("undo.txt"); }
TEST(XboardTranscript, Hint) { expect_transcript("hint.txt"); }
TEST(XboardTranscript, ResultEndsTheGame) { expect_transcript("result.txt"); }
TEST(XboardTranscript, AnalysisFollowsTheGui) { expect_transcript("analyze.txt"); }
TEST(XboardTranscript, PonderingStopsForTheOpponentsMove) { expect_transcript("ponder.txt"); }
TEST(XboardTranscript, ThinkingHearsTheGui) { expect_transcript("thinking_input.txt"); }
TEST(XboardTranscript, CommandsBeforeTheFirstNewFindTheStartPosition) { expect_transcript("before_new.txt"); }
TEST(XboardTranscript, OptionsMemoryAndTablesFolder) { expect_transcript("options.txt"); }
TEST(XboardTranscript, StrengthLevels) { expect_transcript("levels.txt"); }

// Analysis before any new analyses the start position: White's moves.
TEST(XboardTranscript, AnalysisBeforeTheFirstNew) {
    std::string script = PRELUDE + "> analyze\n"
                                   "~~ [0-9]+ -?[0-9]+ [0-9]+ [0-9]+ [a-h][12][a-h][1-4] .*\n"
                                   "> exit\n> ping 1\n< pong 1\n> quit\n";
    std::string failure = run_transcript(script);
    EXPECT_TRUE(failure.empty()) << failure;
}

// nps 1 with st 5000, as a client sends for a node limit: the engine's clock
// runs on nodes, so it searches about 5,000 nodes, not 5,000 seconds (the
// first poll past the limit stops it, and polls come every 1024 nodes).
TEST(XboardTranscript, NpsRunsTheClockOnNodes) {
    RunResult r = run_program(KESTRUN_BINARY, "ownbook off", "xboard\nprotover 2\nnew\nnps 1\nst 5000\ngo\n",
                              make_temp_dir());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find(" nps=1"), std::string::npos) << r.output;
    long long most_nodes = 0;
    bool moved = false;
    for (const std::string &line : split_lines(r.output)) {
        int depth, score, centiseconds;
        long long nodes;
        if (sscanf(line.c_str(), "%d %d %d %lld", &depth, &score, &centiseconds, &nodes) == 4 && depth > 0)
            most_nodes = std::max(most_nodes, nodes);
        if (line.rfind("move ", 0) == 0) moved = true;
    }
    EXPECT_TRUE(moved) << r.output;
    EXPECT_GT(most_nodes, 1000) << r.output;
    EXPECT_LE(most_nodes, 5000 + 1024 + 64) << r.output;
}

TEST(XboardTranscript, QuitAndEndOfInputLeaveWithStatusZero) {
    std::string dir = make_temp_dir();
    RunResult quit = run_program(KESTRUN_BINARY, "ownbook off", "xboard\nquit\nping 1\n", dir);
    EXPECT_EQ(quit.status, 0);
    EXPECT_EQ(quit.output.find("pong"), std::string::npos);
    RunResult eof = run_program(KESTRUN_BINARY, "ownbook off", "xboard\nnew\nsd 2\ngo\n", dir);
    EXPECT_EQ(eof.status, 0);
    EXPECT_NE(eof.output.find("\nmove "), std::string::npos) << eof.output;
}

// Each result line, reached by a user move (after which the engine stops
// playing), by an unknown word in a finished position, and by go.
struct EndCase {
    const char *fen;
    const char *move;   // the move that ends the game
    const char *line;
};

const EndCase END_CASES[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "1-0 {White mates}"},
    {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1", "0-1 {Black mates}"},
    {"7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", "f1f7", "1/2-1/2 {Stalemate}"},
    {"8/8/4k3/8/8/3K4/3n4/8 w - - 0 1", "d3d2", "1/2-1/2 {Draw by insufficient material}"},
    {"8/8/4k3/8/8/3K4/3r4/2N5 w - - 0 1", "d3d2", "1/2-1/2 {Draw by insufficient material}"},
    {"8/8/4k3/8/8/3K4/3r4/2N5 w - - 0 1", "d3e3", ""},   // a rook is enough to mate
    {"7k/8/8/8/8/8/8/3bK1B1 b - - 0 1", "d1b3", ""},     // bishops on squares of different colours
    {"7k/8/8/8/8/8/8/3bK2B b - - 0 1", "d1b3", "1/2-1/2 {Draw by insufficient material}"},
};

TEST(XboardTranscript, GameEndLinesAfterUserMoves) {
    for (const EndCase &c : END_CASES) {
        std::string result = c.line[0] ? std::string("< ") + c.line + "\n" : "";
        // where the game ends the engine is given the side not to move: it must not answer
        std::string script = PRELUDE + "> new\n> sd 2\n> setboard " + c.fen + "\n" +
                             (c.line[0] ? "> playother\n" : "") + "> " + c.move + "\n" + result +
                             // the result is announced again for an unknown word
                             "> foo\n< Error (unknown command): foo\n" + result +
                             // after the game has ended the engine does not move on its own
                             "> ping 1\n< pong 1\n> quit\n";
        std::string failure = run_transcript(script);
        EXPECT_TRUE(failure.empty()) << c.fen << " " << c.move << ": " << failure;
    }
}

TEST(XboardTranscript, GoWithoutLegalMoveAnnouncesTheResult) {
    const char *cases[][2] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "0-1 {Black mates}"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}"},
    };
    for (auto &c : cases) {
        std::string script = PRELUDE + "> new\n> sd 2\n> setboard " + c[0] + "\n> go\n< " + c[1] +
                             "\n> ping 1\n< pong 1\n> go\n< " + c[1] + "\n> ping 2\n< pong 2\n> quit\n";
        std::string failure = run_transcript(script);
        EXPECT_TRUE(failure.empty()) << c[0] << ": " << failure;
    }
}

// Analysis never empties the history: a session of more moves than the
// history has records still takes every legal move, and afterwards the
// engine finds its move with no false result.
TEST(XboardTranscript, AnalysisLongerThanTheHistory) {
    std::string script = PRELUDE + "> new\n> force\n> analyze\n";
    const char *cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < GAME_HISTORY_SIZE + 200; i++) script += std::string("> ") + cycle[i % 4] + "\n";
    script += "> exit\n> ping 1\n< pong 1\n> e2e4\n> sd 3\n> go\n~ move [a-h][1-8][a-h][1-8] ?\n"
              "> ping 2\n< pong 2\n> quit\n";
    std::string failure = run_transcript(script);
    EXPECT_TRUE(failure.empty()) << failure.substr(0, 2000);
}

// Positions so crowded that the first iterations alone take minutes: the
// engine still moves on its clock, with a fixed time per move and with a
// second on the clock, and the move is legal.
TEST(XboardTranscript, CrowdedPositionsKeepToTheClock) {
    const char *fen = "qqqqkqqq/qqqq1qqq/8/8/8/8/QQQQ1QQQ/QQQQKQQQ w - - 0 1";
    const char *clocks[] = {"> st 1\n", "> level 40 0:01 0\n> time 100\n> otim 100\n"};
    for (const char *clock : clocks) {
        std::string script = PRELUDE + "> new\n> force\n> setboard " + fen + "\n" + clock +
                             "> go\n~ move [a-h][12][a-h][1-8] ?\n> ping 1\n< pong 1\n> quit\n";
        std::string failure = run_transcript(script);
        EXPECT_TRUE(failure.empty()) << clock << failure;
    }
}

TEST(XboardTranscript, RepetitionLine) {
    std::string script = PRELUDE + "> new\n> force\n";
    const char *moves[] = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"};
    for (const char *m : moves) script += std::string("> ") + m + "\n";
    script += "> ping 1\n< pong 1\n> f6g8\n< 1/2-1/2 {Draw by repetition}\n"
              // force mode and an empty history now: no repetition can be counted
              "> g1f3\n> ping 2\n< pong 2\n> quit\n";
    std::string failure = run_transcript(script);
    EXPECT_TRUE(failure.empty()) << failure;
}

// A hundred quiet plies with rooks and kings that never repeat a position:
// the fifty-move line comes with the hundredth and not before.
TEST(XboardTranscript, FiftyMoveLine) {
    engine_init();
    set_variant(VARIANT_NORMAL);
    const char *fen = "r3k3/8/8/8/8/8/8/R3K3 w - - 0 1";
    ASSERT_EQ(setup_position(fen), 1);
    std::set<uint64_t> seen = {hash_key};
    std::vector<std::string> moves;
    while (moves.size() < 100) {
        Move list[MAX_MOVES];
        ply = 0;
        int count = generate_moves(list);
        bool moved = false;
        for (int i = 0; i < count && !moved; i++) {
            if (piece[list[i].to] != EMPTY || list[i].type == MOVE_CASTLE) continue;
            if (!make_move(list[i])) continue;
            Move replies[MAX_MOVES];
            int n = generate_moves(replies), legal = 0;
            for (int j = 0; j < n; j++)
                if (try_move(replies[j])) legal++;
            int own_king = side == WHITE ? white_king_sq : black_king_sq;
            bool quiet = legal > 0 && seen.count(hash_key) == 0;
            // no checks either: a check may leave a capture as the only answer
            if (quiet && !is_attacked(own_king, side)) {
                seen.insert(hash_key);
                std::string text;
                text += char('a' + file_of(list[i].from));
                text += char('8' - row_of(list[i].from));
                text += char('a' + file_of(list[i].to));
                text += char('8' - row_of(list[i].to));
                moves.push_back(text);
                moved = true;
            } else {
                unmake_move();
            }
        }
        ASSERT_TRUE(moved) << "no fresh quiet move after " << moves.size();
    }
    std::string script = PRELUDE + "> new\n> setboard " + fen + "\n";
    for (size_t i = 0; i + 1 < moves.size(); i++) script += "> " + moves[i] + "\n";
    script += "> ping 1\n< pong 1\n> " + moves.back() + "\n< 1/2-1/2 {Draw by 50 move rule}\n> quit\n";
    std::string failure = run_transcript(script);
    EXPECT_TRUE(failure.empty()) << failure;
}

}  // namespace

namespace {

// A folder whose full name has exactly `length` characters (nested, since
// one part of a name holds at most 255), made under a temporary folder.
std::string folder_of_length(size_t length) {
    std::string name = make_temp_dir();
    while (name.size() < length) {
        const size_t part = std::min<size_t>(200, length - name.size() - 1);
        name += "/" + std::string(part ? part : 1, 'd');
        if (name.size() > length) name.resize(length);
        EXPECT_EQ(system(("mkdir -p '" + name + "'").c_str()), 0) << name;
    }
    return name;
}

// A line longer than 255 characters is read whole, with the name it carries:
// cut at 255 it named another book or folder (the first 255 characters), and
// that one was taken. A line longer than the room for any name is refused.
TEST(XboardTranscript, LongLinesAreReadWholeOrRefused) {
    // "option BookFile=" and a name filling the line's first 255 characters:
    // a file of that name exists, the named one (".other" on top) does not
    const std::string folder = folder_of_length(200);
    const std::string cut = folder + "/" + std::string(255 - 16 - folder.size() - 1, 'b');
    write_file(cut, "not read with the own book off");
    const std::string book = cut + ".other";
    // "egtpath gaviota " and a folder likewise: the first 255 characters name one that exists
    const std::string tables = folder_of_length(255 - 16);
    const std::string far = std::string(4400, 'x');
    // the bitbase library writes each table's name into 1024 characters
    const std::string deep = folder_of_length(1100);
    const std::string script =
        PRELUDE + "> option BookFile=" + book + "\n" +
        "> egtpath gaviota " + tables + "/other\n" +
        "< Error (no such folder; keeping ./egbb/): egtpath gaviota " + tables + "/other\n" +
        "> egtpath gaviota " + deep + "\n" +
        "< Error (name longer than the bitbase library takes (1000 characters); keeping ./egbb/): egtpath gaviota " +
        deep + "\n" +
        "> option BookFile=" + far + "\n" +
        "< Error (line longer than " + std::to_string(INPUT_LINE_SIZE - 1) + " characters): option BookFile=" +
        far.substr(0, 64 - 16) + "...\n" +
        "> ping " + far + "\n" +
        "< Error (line longer than " + std::to_string(INPUT_LINE_SIZE - 1) + " characters): ping " +
        far.substr(0, 64 - 5) + "...\n" +
        "> protover 2\n" +
        "~ feature myname=.*\n" +
        "< feature option=\"Clear Hash -button\"\n" +
        "< feature option=\"OwnBook -check 0\"\n" +
        "< feature option=\"Move Overhead -spin 10 0 5000\"\n" +
        "< feature option=\"BookFile -file " + book + "\"\n" +
        "<< feature done=1\n" +
        "> ping 2\n< pong 2\n> quit\n";
    const std::string failure = run_transcript(script);
    EXPECT_TRUE(failure.empty()) << failure.substr(0, 3000);
}

}  // namespace
