// kestrun-tool book on Polyglot books: the listing, and the conversion into a
// Rebel main book, which must offer a position's Polyglot moves, heaviest
// first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_set>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/convert.h"
#include "book/polyglot.h"
#include "book/probe.h"
#include "book/write.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"
#include "tests/helpers/skip.h"
#include "tests/helpers/book.h"
#include "tests/helpers/polyglot.h"

namespace {

// A book from the system, not from the source tree; the test that reads it is skipped where it
// cannot be loaded.
const char *const DEBIAN_BOOK = "/usr/share/games/gnuchess/book.bin";
const char *const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// No en passant square is given: after the double step no black pawn stands ready to take, so the
// Polyglot key has no en passant part.
const char *const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
const char *const AFTER_D4 = "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1";

// A small book: 1.e4 (5) or 1.d4 (3), never 1.c4 (0), an entry that is no
// move at all; 1...e5 after 1.e4 and 1...d5 after 1.d4. Written in key order.
std::string small_book() {
    // Each position's entries form one string, so sorting by key moves them as a block and keeps
    // their order inside it. A Polyglot book is searched by key and needs that order.
    uint64_t start = polyglot_key_of(START_FEN), e4 = polyglot_key_of(AFTER_E4), d4 = polyglot_key_of(AFTER_D4);
    std::vector<std::pair<uint64_t, std::string>> entries = {
        {start, polyglot_entry(start, "e2e4", 5) + polyglot_entry(start, "d2d4", 3) + polyglot_entry(start, "c2c4", 0) +
                    polyglot_entry(start, "e2e5", 9)},
        {e4, polyglot_entry(e4, "e7e5", 2)},
        {d4, polyglot_entry(d4, "d7d5", 1)},
    };
    std::sort(entries.begin(), entries.end());
    std::string out;
    for (const auto &e : entries) out += e.second;
    return out;
}

TEST(PolyglotTool, ListsMovesWeightsAndChances) {
    std::string dir = make_temp_dir();
    write_file(dir + "/small.bin", small_book());
    ToolRun r = run_tool(dir, "book list --polyglot small.bin '" + std::string(START_FEN) + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    char key[32];
    // The key is printed with leading zeros to 16 digits. The cast matches %llX on platforms where
    // uint64_t is a different type.
    snprintf(key, sizeof key, "%016llX", (unsigned long long)polyglot_key_of(START_FEN));
    // Only legal moves with weight share the chance: 5 of 8 is 62.50% and 3 of 8 is 37.50%. If the
    // illegal e2e5 with weight 9 counted, e2e4 would fall to 5 of 17. That entry is shown as its
    // raw field: from square 12 times 64 plus to square 36 is 804, hexadecimal 0324.
    EXPECT_EQ(r.out, "Polyglot book small.bin: 6 entries\n"
                     "position key " + std::string(key) + ": 4 entries\n"
                     "  e2e4   weight     5  chance  62.50%  heaviest\n"
                     "  d2d4   weight     3  chance  37.50%\n"
                     "  c2c4   weight     0  chance   0.00%\n"
                     "  field 0324  weight     9  not a legal move here\n");

    r = run_tool(dir, "book list --polyglot small.bin '8/8/8/8/8/8/8/K6k w - - 0 1'");
    // A position without entries is a normal answer, not a failure.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(": 0 entries\nno book move\n"), std::string::npos) << r.out;

    // no book: one message, a failure status
    for (const char *name : {"none.bin", "."}) {
        // The name "." is a directory, so it exists and still cannot serve as a book.
        r = run_tool(dir, std::string("book list --polyglot ") + name + " '" + START_FEN + "'");
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind(std::string("Polyglot book ") + name, 0), 0u) << r.err;
    }
}

// Castling rights written as rook files (Shredder-FEN) give the same key and
// moves as KQkq, in every variant the tool is told.
TEST(PolyglotTool, ReadsRookFileCastlingLettersInEveryVariant) {
    std::string dir = make_temp_dir();
    write_file(dir + "/small.bin", small_book());
    ToolRun plain = run_tool(dir, "book list --polyglot small.bin '" + std::string(START_FEN) + "'");
    ASSERT_EQ(plain.status, 0) << plain.err;
    for (const char *variant : {"", " --variant normal", " --variant fischerandom", " --variant nocastle"}) {
        ToolRun r = run_tool(dir, std::string("book list") + variant +
                                      " --polyglot small.bin 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1'");
        EXPECT_EQ(r.status, 0) << variant << r.err;
        // The whole output is compared, so the key must agree too, even under nocastle.
        EXPECT_EQ(r.out, plain.out) << variant;
    }
}

TEST(PolyglotTool, ConvertsIntoARebelBook) {
    std::string dir = make_temp_dir();
    write_file(dir + "/small.bin", small_book());
    ToolRun r = run_tool(dir, "book convert --out rebel.bin small.bin");
    ASSERT_EQ(r.status, 0) << r.err;
    // The five positions are the start, those after 1.e4 and 1.d4, and those after each reply. The
    // four moves are these two and their replies; c2c4 with weight 0 and the illegal e2e5 are
    // dropped.
    EXPECT_EQ(r.out, "rebel.bin: 16 plies, 5 positions, 4 moves (0 promotions left out), 2 lines\n");
    r = run_tool(dir, "book lines rebel.bin");
    EXPECT_EQ(r.out, "e2e4 e7e5\nd2d4 d7d5\n");
    r = run_tool(dir, "book convert --plies 1 --out one.bin small.bin");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(run_tool(dir, "book lines one.bin").out, "e2e4\nd2d4\n");
    // 1.d4 weighs 3 and falls out, and its reply can no longer be reached.
    r = run_tool(dir, "book convert --min-weight 4 --out heavy.bin small.bin");
    EXPECT_EQ(run_tool(dir, "book lines heavy.bin").out, "e2e4\n");   // 1...e5 weighs 2

    // The last two cases lack the output name and the input book.
    for (const char *bad : {"--plies 0 --out x.bin small.bin", "--plies 201 --out x.bin small.bin",
                            "--min-weight 0 --out x.bin small.bin", "small.bin", "--out x.bin"}) {
        r = run_tool(dir, std::string("book convert ") + bad);
        EXPECT_EQ(r.status, 2) << bad;
    }
    r = run_tool(dir, "book convert --out x.bin none.bin");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Polyglot book none.bin cannot be opened\n");
}

// Debian's book to 6 plies: in every position the Polyglot book reaches in
// those plies the Rebel book offers the same moves, heaviest first. The Rebel
// key knows neither castling rights nor en passant, so positions that differ
// only there are one position to it: it offers the moves of all of them.
TEST(PolyglotTool, DebianBookConvertedOffersTheSameMoves) {
    engine_init();
    PolyglotBook book = {};
    if (read_polyglot_file(DEBIAN_BOOK, book) != POLYGLOT_LOADED)
        SKIP_WITHOUT_PACKAGE(DEBIAN_BOOK << " is not installed (scripts/install-deps.sh)");
#ifdef KESTRUN_SANITIZED
    const int PLIES = 4;
#else
    const int PLIES = 6;
#endif
    // The tree passes between these two calls as shared state, not as an argument, so the
    // conversion must come first.
    polyglot_to_rebel_tree(book, PLIES, 1);
    std::vector<unsigned char> records = book_tree_records(BookMakeOptions{PLIES, 1, false, 0});
    // book_board_key works from these two tables, so they must be read before the walk below asks
    // for a key.
    ASSERT_EQ(read_random_table(r1_path().c_str(), random1), 1);
    ASSERT_EQ(read_random_table(r2_path().c_str(), random2), 1);

    struct Seen {
        std::set<std::string> polyglot;   // united over the positions with this Rebel key
        std::set<std::string> rebel;
        // Meaningful only while positions is 1: each further position with the same key may
        // overwrite heaviest, while rebel_first is set at the first visit.
        std::string rebel_first, heaviest;
        // Starts at zero because the map value-initialises a new Seen; a hand-written constructor
        // would have to set it.
        int positions;
    };
    std::map<std::string, Seen> by_rebel_key;   // Rebel key and side to move
    // A stack of move lists, starting with the empty line, which is the start position.
    std::vector<std::vector<Move>> todo = {{}};
    std::unordered_set<uint64_t> walked;
    while (!todo.empty()) {
        std::vector<Move> line = todo.back();
        todo.pop_back();
        // Only the moves are stored, so the board is rebuilt from the start for each line.
        setup_position(START_POSITION);
        for (const Move &m : line) ASSERT_EQ(make_move(m), 1);
        // Transpositions are walked once, so positions counts different Polyglot positions and not
        // the ways to reach them.
        if (!walked.insert(polyglot_key()).second) continue;

        char text[BOOK_POSITION_TEXT_SIZE];
        book_position_text(text);
        int book_side = 0;
        ASSERT_EQ(read_book_position(text, book_side), 1);
        BookKey key = book_board_key(book_board);
        // The text adds the side to move, which the two key halves are computed without.
        Seen &seen = by_rebel_key[std::to_string(key.key1) + " " + std::to_string(key.key2) + text];
        seen.positions++;

        PolyglotCandidate list[MAX_POLYGLOT_CANDIDATES];
        int count = polyglot_candidates(book, list), heaviest = 0;
        for (int i = 0; i < count; i++) {
            // Promotions are skipped because the conversion leaves them out.
            if (!list[i].legal || list[i].weight == 0 || list[i].move.type >= MOVE_PROMO_Q) continue;
            char move[8];
            move_to_text(list[i].move, move);
            seen.polyglot.insert(std::string(move, 4));
            // The strict comparison keeps the first of equally heavy moves.
            if (list[i].weight > heaviest) heaviest = list[i].weight, seen.heaviest = std::string(move, 4);
            // With 6 plies, a line of 4 moves is extended to 5, but one of 5 is not: the converted
            // book ends with the sixth ply, so nothing could be compared behind it.
            if ((int)line.size() + 1 < PLIES) {
                todo.push_back(line);
                todo.back().push_back(list[i].move);
            }
        }
        // The Rebel book gives one answer per key, so it is asked at the first visit only; later
        // visits just add their Polyglot moves.
        if (seen.positions > 1) continue;
        BookCandidates rebel;
        rebel.count = 0;
        collect_candidates_from(records.data(), (long)records.size(), false, key, book_side, rebel);
        for (int i = 0; i < rebel.count; i++)
            seen.rebel.insert(text_of_book_index(rebel.move[i].from) + text_of_book_index(rebel.move[i].to));
        if (rebel.count) seen.rebel_first = text_of_book_index(rebel.move[0].from) + text_of_book_index(rebel.move[0].to);
    }
    int alone = 0;
    for (const auto &k : by_rebel_key) {
        EXPECT_EQ(k.second.rebel, k.second.polyglot) << k.first;
        // Several positions under one key have no common heaviest move, so the first move is
        // compared only where the key belongs to a single position that has moves.
        if (k.second.positions == 1 && !k.second.polyglot.empty()) {
            EXPECT_EQ(k.second.rebel_first, k.second.heaviest) << k.first;
            alone++;
        }
    }
    // Makes sure the order was compared often enough to mean something: more than 300 times at 6
    // plies, more than 200 at 4.
    EXPECT_GT(alone, PLIES * 50);
    free_polyglot_book(book);
}

}  // namespace
