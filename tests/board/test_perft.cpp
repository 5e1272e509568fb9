// Perft: the suites of known counts, a checked walk over their trees, the
// console command and the companion tool's counting commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/fen.h"
#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/variant.h"
#include "search/ordering.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"
#include "tests/helpers/process.h"
#include "tests/helpers/position_state.h"

namespace {

// Checks move generation, make and unmake by counting the leaves of move trees and comparing them
// with listed counts. The suite tests read positions from a file, select the variant, set each
// position up and then count, walk or replay its moves on the one global position, so whatever is
// made must be unmade before the next comparison. A separate test plays random games to hold
// count_legal_moves against make_move. The rest run the engine's console and the companion tool as
// programs and compare their printed lines and exit status.
struct SuitePosition {
    std::string fen;
    std::vector<std::pair<int, uint64_t>> counts;   // depth, leaves
};

// One data file and the variant it is played in; the same file may appear under several variants,
// as standard.epd does in LEGALITY_CASES.
struct Suite {
    const char *file;
    const char *variant;
    size_t positions;   // how many the file holds: a shorter read is a failure
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Suite;
// without it a parameter is printed as raw bytes.
void PrintTo(const Suite &suite, std::ostream *os) { *os << suite.file; }

const Suite SUITES[] = {
    {"standard.epd", "normal", 47},
    {"chess960-shredder.epd", "fischerandom", 45},
    {"chess960-xfen.epd", "fischerandom", 45},
};

// Lines "FEN ;D1 20 ;D2 400 ..."; '#' starts a comment line.
std::vector<SuitePosition> read_suite(const char *file) {
    std::vector<SuitePosition> out;
    std::ifstream in = open_data_file(std::string("tests/data/perft/") + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream fields(line);
        SuitePosition p;
        // The FEN is everything before the first semicolon; the blank that separates the two is
        // stripped next.
        std::getline(fields, p.fen, ';');
        while (!p.fen.empty() && p.fen.back() == ' ') p.fen.pop_back();
        std::string field;
        while (std::getline(fields, field, ';')) {
            int depth = 0;
            unsigned long long count = 0;
            // The leading blank in the format matches any amount of white space, none included.
            // "D2 400 " gives the pair 2 and 400; a field that does not yield both numbers is
            // dropped.
            if (sscanf(field.c_str(), " D%d %llu", &depth, &count) == 2) p.counts.push_back({depth, count});
        }
        // A position is kept even when no count was read, so that the file's total still holds and
        // the counting test can report the empty list.
        out.push_back(p);
    }
    return out;
}

// The variant is global and outlasts a test, so the tests that switch it go back to "normal" at
// their end.
void use_variant(const char *name) { set_variant_name(name); }

// The budget of leaves per position: the deepest listed depth within it runs.
#ifdef KESTRUN_SANITIZED
constexpr uint64_t LEAF_BUDGET = 500000;
// checked_walk compares the whole state at every node, so its depth is set apart from the leaf
// budget and is smaller in this build.
constexpr int WALK_DEPTH = 2;
#else
constexpr uint64_t LEAF_BUDGET = 10000000;
constexpr int WALK_DEPTH = 3;
#endif

// Holds nothing itself: it only carries the Suite parameter, so that each TEST_P below runs once
// for every entry of SUITES.
class PerftSuite : public ::testing::TestWithParam<Suite> {};

TEST_P(PerftSuite, CountsMatchToTheBudgetedDepth) {
    const Suite &suite = GetParam();
    engine_init();
    use_variant(suite.variant);
    auto positions = read_suite(suite.file);
    ASSERT_EQ(positions.size(), suite.positions) << suite.file;
    size_t ran = 0;
    for (const SuitePosition &p : positions) {
        ASSERT_FALSE(p.counts.empty()) << p.fen;
        ASSERT_EQ(setup_position(p.fen.c_str()), 1) << p.fen;
        ply = 0;
        bool any = false;
        for (auto [depth, count] : p.counts) {
            // Stopping here relies on the counts growing with depth. With a budget of 10000000, a
            // list of 4865609 and then 119060324 runs the first and stops at the second. The flag
            // lets the first listed depth run even when it is over the budget, so no position goes
            // unchecked.
            if (count > LEAF_BUDGET && any) break;
            EXPECT_EQ(perft(depth), count) << suite.file << ": " << p.fen << " depth " << depth;
            any = true;
        }
        // perft has to take back every move it makes; a leftover entry would show here.
        EXPECT_EQ(history_count, 0);
        ran++;
    }
    EXPECT_EQ(ran, suite.positions);
    use_variant("normal");
}

// Every node of the tree: after each make the incremental key equals the key
// computed from scratch and the board is consistent; after each unmake every
// variable of the position is back.
uint64_t checked_walk(int depth, const std::string &fen, int &failures) {
    // A leaf counts as one, so at depth 1 the sum is simply the number of moves make_move
    // accepted.
    if (depth == 0) return 1;
    Move list[MAX_MOVES];
    const int n = generate_moves(list);
    uint64_t leaves = 0;
    SavedPosition before, after;
    capture_state(before);
    // Compares the status king_in_check reports with a direct attack test on the king of the side
    // to move. This comes before any move is tried, so a mismatch belongs to this node.
    if (king_in_check() != is_attacked(side == WHITE ? white_king_sq : black_king_sq, side)) {
        ADD_FAILURE() << fen << ": remembered check status wrong at ply " << ply;
        failures++;
    }
    // The failure count is shared by the whole recursion, so five reports end the walk at every
    // level instead of repeating one defect at thousands of nodes.
    for (int i = 0; i < n && failures < 5; i++) {
        if (!make_move(list[i])) {
            // A refused move must have undone itself: unmake_move is not called for it, and
            // calling it would take back an earlier move.
            capture_state(after);
            std::string diff = state_difference(before, after);
            if (!diff.empty()) {
                ADD_FAILURE() << fen << ": refused move " << i << " changed " << diff;
                failures++;
            }
            continue;
        }
        if (hash_key != compute_hash_key() || !board_is_consistent()) {
            ADD_FAILURE() << fen << ": key or board wrong after move " << i << " at ply " << ply;
            failures++;
        }
        leaves += checked_walk(depth - 1, fen, failures);
        unmake_move();
        // Each level holds its own snapshot, so the comparison is with this node as it was before
        // the move, whatever the levels below did.
        capture_state(after);
        std::string diff = state_difference(before, after);
        if (!diff.empty()) {
            ADD_FAILURE() << fen << ": unmake of move " << i << " at ply " << ply << " left " << diff << " changed";
            failures++;
        }
    }
    return leaves;
}

TEST_P(PerftSuite, CheckedWalkRestoresEveryVariable) {
    const Suite &suite = GetParam();
    engine_init();
    use_variant(suite.variant);
    auto positions = read_suite(suite.file);
    ASSERT_EQ(positions.size(), suite.positions);
    for (const SuitePosition &p : positions) {
        ASSERT_EQ(setup_position(p.fen.c_str()), 1) << p.fen;
        ply = 0;
        fifty_count = 3;   // a clock already running must come back too
        int failures = 0;
        uint64_t leaves = checked_walk(WALK_DEPTH, p.fen, failures);
        // Must come before the counts are compared: a walk cut short by failures returns too few
        // leaves.
        ASSERT_EQ(failures, 0);
        for (auto [depth, count] : p.counts) {
            // Only the entry for the walked depth can be compared; a position that does not list
            // it still has its walk checked.
            if (depth != WALK_DEPTH) continue;
            EXPECT_EQ(leaves, count) << p.fen;
        }
    }
    use_variant("normal");
}

// After every legal root move (and, for the ordinary suite, every reply) the
// key equals the key that a fresh setup of the resulting position computes.
TEST_P(PerftSuite, KeyAfterMakeEqualsTheKeyOfAFreshSetup) {
    const Suite &suite = GetParam();
    engine_init();
    use_variant(suite.variant);
    const int depth = std::string(suite.variant) == "normal" ? 2 : 1;
    auto positions = read_suite(suite.file);
    // Keys are gathered first and checked afterwards, because a fresh setup in the middle of the
    // loop would replace the position that unmake_move has to return to.
    std::vector<std::pair<std::string, uint64_t>> reached;
    for (const SuitePosition &p : positions) {
        ASSERT_EQ(setup_position(p.fen.c_str()), 1) << p.fen;
        Move list[MAX_MOVES];
        int n = generate_moves(list);
        for (int i = 0; i < n; i++) {
            if (!make_move(list[i])) continue;
            char fen[128];
            position_to_fen(fen, sizeof fen);
            // The text is copied into a string here, so the buffer can be used again for the
            // replies.
            reached.push_back({fen, hash_key});
            if (depth == 2) {
                Move replies[MAX_MOVES];
                int r = generate_moves(replies);
                for (int j = 0; j < r; j++) {
                    if (!make_move(replies[j])) continue;
                    position_to_fen(fen, sizeof fen);
                    reached.push_back({fen, hash_key});
                    unmake_move();
                }
            }
            unmake_move();
        }
    }
    // Guards against an empty pass: if hardly any move were accepted, the loop below would have
    // next to nothing to compare.
    ASSERT_GT(reached.size(), positions.size());
    for (auto &[fen, key] : reached) {
        ASSERT_EQ(setup_position(fen.c_str()), 1) << fen;
        EXPECT_EQ(hash_key, key) << fen;
    }
    use_variant("normal");
}

// The leaves of perft are counted by count_legal_moves, which judges most
// moves without playing them. Along random games from every suite position
// (in its own variant, and the ordinary ones without castling too) each
// generated move gets the same verdict from it as from make_move, in the
// order the counting meets it and in a fresh position, and the position is
// left as it was.
const Suite LEGALITY_CASES[] = {
    {"standard.epd", "normal", 47},
    {"standard.epd", "nocastle", 47},
    {"chess960-shredder.epd", "fischerandom", 45},
    {"chess960-xfen.epd", "fischerandom", 45},
};

TEST(PerftLeaves, CountedMovesAreTheMovesMakeAccepts) {
    engine_init();
    // A fixed seed makes the games repeat from run to run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(20261226);
    constexpr int GAME_PLIES = 60;
    // Both are totals over all variants; at the end more than one move in fifty must have been
    // refused, or the games hardly tested the refusals.
    uint64_t moves_judged = 0, refused = 0;
    for (const Suite &c : LEGALITY_CASES) {
        use_variant(c.variant);
        const auto positions = read_suite(c.file);
        ASSERT_EQ(positions.size(), c.positions) << c.file;
        for (const SuitePosition &p : positions) {
            ASSERT_EQ(setup_position(p.fen.c_str()), 1) << p.fen;
            ply = 0;
            for (int game_ply = 0; game_ply < GAME_PLIES; game_ply++) {
                Move list[MAX_MOVES];
                const int n = generate_moves(list);
                SavedPosition before, after;
                capture_state(before);
                // The whole list is counted in one call here, and each move again in a call of its
                // own below. A verdict that depends on the moves judged before it would make the
                // two disagree.
                const int counted = count_legal_moves(list, n);
                capture_state(after);
                ASSERT_EQ(state_difference(before, after), "") << c.variant << " " << p.fen;
                std::vector<int> legal;
                for (int i = 0; i < n; i++) {
                    const int verdict = count_legal_moves(&list[i], 1);
                    // make_move returns exactly 1 when it accepts, so its result compares directly
                    // with the count of a one-entry list, which is 0 or 1.
                    const int made = make_move(list[i]);
                    if (made) unmake_move();
                    char text[8];
                    move_to_text(list[i], text);
                    ASSERT_EQ(verdict, made) << c.variant << " " << p.fen << " after " << game_ply << " plies: " << text;
                    if (made) legal.push_back(i);
                    else refused++;
                    moves_judged++;
                }
                ASSERT_EQ(counted, int(legal.size())) << c.variant << " " << p.fen;
                // Mate or stalemate ends this game early; the random pick below also needs a
                // non-empty list.
                if (legal.empty()) break;
                const int pick = legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)];
                // This move stays on the board: the next round generates from the position it
                // leads to, and the next setup_position discards the game.
                ASSERT_EQ(make_move(list[pick]), 1);
            }
        }
    }
    use_variant("normal");
    // the games went through enough refusals to mean something
    EXPECT_GT(refused, moves_judged / 50) << moves_judged;

    // a full history refuses every move: nothing could take it back
    setup_or_fail(START_POSITION);
    Move list[MAX_MOVES];
    const int n = generate_moves(list);
    history_count = GAME_HISTORY_SIZE;
    EXPECT_EQ(count_legal_moves(list, n), 0);
    // The history count is global, so it is put back before another test can meet a full history.
    history_count = 0;
}

// GoogleTest wants distinct test names made of letters, digits and underscores, so the file name
// loses its punctuation: "chess960-xfen.epd" becomes "chess960xfenepd".
INSTANTIATE_TEST_SUITE_P(Suites, PerftSuite, ::testing::ValuesIn(SUITES),
                         [](const ::testing::TestParamInfo<Suite> &param_info) {
                             std::string name = param_info.param.file;
                             std::string out;
                             for (char c : name)
                                 if (isalnum(static_cast<unsigned char>(c))) out += c;
                             return out;
                         });

// The first ply has 20 moves, 16 by pawns and 4 by knights, and Black has as many replies to each,
// hence 400.
TEST(Perft, DepthZeroIsOneLeafAndTheStartCounts) {
    setup_or_fail(START_POSITION);
    EXPECT_EQ(perft(0), 1u);
    EXPECT_EQ(perft(1), 20u);
    EXPECT_EQ(perft(2), 400u);
    EXPECT_EQ(perft(3), 8902u);
    EXPECT_EQ(history_count, 0);
}

TEST(Perft, NocastleCountsWithoutCastling) {
    // Kiwipete has both castlings at the root: without them there are two moves fewer
    engine_init();
    use_variant("nocastle");
    setup_or_fail("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    EXPECT_EQ(perft(1), 46u);
    use_variant("normal");
}

// ---- the console command, against the real engine

std::vector<std::string> console(const std::string &input) {
    // The input is the whole session, so callers end it with "quit" for the program to exit with
    // status 0.
    std::string dir = make_temp_dir();
    RunResult r = run_program(KESTRUN_BINARY, "", input, dir);
    EXPECT_EQ(r.status, 0);
    return split_lines(r.output);
}

// The lines from "variante = ..." up to the prompt that follows the command.
std::vector<std::string> perft_lines(const std::vector<std::string> &all) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string &line : all) {
        std::string l = line;
        const std::string prompt = "kestrun> ";
        // Searching backwards from index 0 can match only at the start of the line, so this is a
        // prefix test.
        if (l.rfind(prompt, 0) == 0) {
            // The prompt shares a line with what is printed after it, as in "kestrun> variante =
            // normal". Before the header it is just cut off; once lines are being collected, the
            // next prompt marks the end of the command's output.
            if (in) break;
            l = l.substr(prompt.size());
        }
        if (l.rfind("variante = ", 0) == 0) in = true;
        if (in) out.push_back(l);
    }
    return out;
}

TEST(PerftConsole, PrintsEveryDepthWithItsTime) {
    auto lines = perft_lines(console("perft 3\nquit\n"));
    // The seconds column is compared as 0, which depends on the trees being small, 8902 leaves at
    // most. The empty string at the end is the blank line printed before the next prompt.
    std::vector<std::string> expected = {"variante = normal", "Performance Test", "Ply\tSeconds\tNodes",
                                         "0:\t0\t1", "1:\t0\t20", "2:\t0\t400", "3:\t0\t8902", ""};
    EXPECT_EQ(lines, expected);
}

TEST(PerftConsole, DepthZeroNegativeAndUnreadable) {
    std::vector<std::string> header = {"variante = normal", "Performance Test", "Ply\tSeconds\tNodes"};
    auto zero = header;
    zero.push_back("0:\t0\t1");
    zero.push_back("");
    // A negative, missing or unreadable depth is expected to print the header and the blank line
    // but no depth row, whereas depth 0 still has its row of one leaf.
    auto header_only = header;
    header_only.push_back("");
    EXPECT_EQ(perft_lines(console("perft 0\nquit\n")), zero);
    EXPECT_EQ(perft_lines(console("perft -2\nquit\n")), header_only);
    EXPECT_EQ(perft_lines(console("perft\nquit\n")), header_only);
    EXPECT_EQ(perft_lines(console("perft five\nquit\n")), header_only);
    // a depth past 32 bits is no depth at all, not its low bits (2 here)
    EXPECT_EQ(perft_lines(console("perft 4294967298\nquit\n")), header_only);
}

TEST(PerftConsole, LeavesTheStartPositionInOrdinaryChess) {
    engine_init();
    // Begins in another variant and with bare kings, so the count of 400 and the final position
    // can only come from the command setting up the start position itself.
    use_variant("fischerandom");
    setup_or_fail("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    // perft_command runs inside the test process here, so its output is captured instead of read
    // from a child program.
    testing::internal::CaptureStdout();
    perft_command("perft 2");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("2:\t0\t400\n"), std::string::npos) << out;
    EXPECT_STREQ(variant_name, "normal");
    char fen[128];
    position_to_fen(fen, sizeof fen);
    // position_to_fen ends with the en-passant field: the two move counters are not written.
    EXPECT_STREQ(fen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(history_count, 0);
}

// ---- the companion tool

RunResult tool(const std::string &args) {
    std::string dir = make_temp_dir();
    return run_program(KESTRUN_TOOL, args, "", dir);
}

TEST(PerftTool, PerftPrintsDepthAndCountLines) {
    // The FEN is given here as separate words and in the later call within quotes; the tool has to
    // take both.
    RunResult r = tool("perft 3 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "1 20\n2 400\n3 8902\n");
    // the compact setup text and the variant option
    r = tool("perft 2 --variant fischerandom 'bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKRw HFhf -'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "1 21\n2 528\n");
}

TEST(PerftTool, DivideListsRootMovesAndTheTotal) {
    RunResult r = tool("divide 2 '4k3/1P6/8/8/8/8/8/4K3 w - - 0 1'");
    EXPECT_EQ(r.status, 0);
    auto lines = split_lines(r.output);
    ASSERT_GE(lines.size(), 3u);
    // The pawn on b7 can promote at once, and the queen promotion is expected as the first root
    // move.
    EXPECT_EQ(lines[0].rfind("b7b8q ", 0), 0u) << r.output;
    EXPECT_EQ(lines[lines.size() - 2], "");
    unsigned long long sum = 0, n = 0;
    // The last two lines are the blank one and the total, so they are left out of the sum. Adding
    // to i rather than subtracting from the unsigned size keeps the test from wrapping on short
    // output.
    for (size_t i = 0; i + 2 < lines.size(); i++) {
        char text[16];
        // The width of 15 leaves room in the buffer for the terminating zero.
        ASSERT_EQ(sscanf(lines[i].c_str(), "%15s %llu", text, &n), 2) << lines[i];
        sum += n;
    }
    EXPECT_EQ(std::to_string(sum), lines.back());
}

TEST(PerftTool, MovesInGenerationOrderWithTypeAndScore) {
    RunResult r = tool("moves rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(r.status, 0);
    auto lines = split_lines(r.output);
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[0], "a2a3 1 0");
    EXPECT_EQ(lines[1], "a2a4 4 0");
    EXPECT_EQ(lines[19], "g1f3 1 0");
    EXPECT_EQ(lines[20], "e1g1 2 3000095");
}

TEST(PerftTool, KeyIsSixteenHexDigitsOfTheSetupKey) {
    RunResult r = tool("key rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(r.status, 0);
    setup_or_fail(START_POSITION);
    char expected[32];
    // The key is padded with zeros to 16 digits, so a key with leading zero digits still matches.
    // The cast fits the argument to the format on platforms where uint64_t is another type.
    snprintf(expected, sizeof expected, "%016llx\n", (unsigned long long)hash_key);
    EXPECT_EQ(r.output, expected);
}

TEST(PerftTool, RefusedInputGivesStatusTwo) {
    // Besides bad positions these cover a missing argument and a depth that is unreadable,
    // negative or too large. The console answers a bad depth with its header, while the tool must
    // print nothing and exit with 2.
    const char *cases[] = {
        "perft 2 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -'",    // six ranks
        "perft 2 '8/8/8/8/8/8/8/8 w - -'",                           // no kings
        "moves 'not a position'",
        "key",
        "divide 2",
        "perft x 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -'",
        "perft -1 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -'",
        "perft 999 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -'",
    };
    for (const char *args : cases) {
        RunResult r = tool(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.output, "") << args;
    }
}

}  // namespace
