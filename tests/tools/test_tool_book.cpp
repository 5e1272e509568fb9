// kestrun-tool book: random tables, the book maker's round trip (a book built
// from games offers exactly the moves of those games, position by position),
// its options, and the listing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <set>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/load.h"
#include "book/probe.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"
#include "tests/helpers/book.h"

namespace {


// The games in PGN, with everything a PGN file may hold around the moves,
// and the same games as coordinate moves for the check.
const char *GAMES_PGN = R"([Event "Ruy Lopez"]
[Result "1-0"]

1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 1-0

[Event "Petrov"]
[Result "0-1"]

1. e4 1... e5 2. Nf3 Nf6 3. Nxe5 d6 4. Nf3 Nxe4 0-1

[Event "Nimzo-Indian"]
[Result "1/2-1/2"]
1.d4 Nf6 2.c4 e6 3.Nc3 Bb4 1/2-1/2

[Event "Transposed"]
1. c4 e6 2. d4 Nf6 3. Nf3 d5 *

[Event "En passant"]
[Result "1-0"]
1. e4 d5 2. e5 f5 3. exf6 Nxf6 4. d4 1-0

[Event "Comments, variations, NAGs"]
[Result "1-0"]
{A game with notes.} 1. e4 {best by test} e5 $1 2. Nf3 (2. f4 exf4 (2... d5 3. exd5) 3. Nf3) 2... Nc6
3. Bc4!? Bc5 ; a rest-of-line comment (with a parenthesis
4. c3 Nf6 5. d4 exd4 6. cxd4 Bb4+ 7. Nc3 1-0

[Event "Long castling"]
[Result "0-1"]
1. d4 d5 2. Nc3 Nf6 3. Bf4 e6 4. Qd2 Be7 5. O-O-O 0-0 0-1

[Event "From a position"]
[SetUp "1"]
[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]
1. e4 Kd7 1-0

[Event "Chess960"]
[Variant "Chess960"]
1. e4 e5 *

[Event "Illegal move"]
1. h4 h5 2. Rh3 Rh6 3. Bb7 Rb6 *

[Event "No result"]
1. a3 a6
)";

// A kept game as coordinate moves from the start position; castling is written as the king's move
// alone, such as e1g1 or e1c1.
struct Game {
    std::vector<std::string> moves;
    // EMPTY marks a draw or a game without a result. It equals neither WHITE nor BLACK, so such a
    // game counts among a move's games but never among its wins.
    int winner;
};

// Nine of the eleven games in GAMES_PGN, in the same order. The game with a FEN tag and the
// Chess960 game are absent because the book maker skips them, and the game with the illegal Bb7
// ends after its four good plies. A change to the PGN text must be repeated here and in the counts
// the tests expect.
const std::vector<Game> GAMES = {
    {{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1", "f8e7"}, WHITE},
    {{"e2e4", "e7e5", "g1f3", "g8f6", "f3e5", "d7d6", "e5f3", "f6e4"}, BLACK},
    {{"d2d4", "g8f6", "c2c4", "e7e6", "b1c3", "f8b4"}, EMPTY},
    {{"c2c4", "e7e6", "d2d4", "g8f6", "g1f3", "d7d5"}, EMPTY},
    {{"e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "g8f6", "d2d4"}, WHITE},
    {{"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "c2c3", "g8f6", "d2d4", "e5d4", "c3d4", "c5b4", "b1c3"}, WHITE},
    {{"d2d4", "d7d5", "b1c3", "g8f6", "c1f4", "e7e6", "d1d2", "f8e7", "e1c1", "e8g8"}, BLACK},
    {{"h2h4", "h7h5", "h1h3", "h8h6"}, EMPTY},
    {{"a2a3", "a7a6"}, EMPTY},
};

// ASSERT_TRUE works only in a function returning void, and it leaves this function alone: the
// caller carries on after a recorded failure.
void play(const std::string &text) { ASSERT_TRUE(play_coordinates(text)) << text; }

// Describes the engine's current board, so the result depends on the moves played before the call.
std::string position_text() {
    char text[BOOK_POSITION_TEXT_SIZE];
    book_position_text(text);
    return text;
}

// The defaults stand for a book made without options. 30 plies cut nothing here, as the longest
// game in GAMES has 13.
struct Selection {
    int plies = 30;
    // Compared with a move's wins instead of its games when winners is set.
    int min_games = 1;
    bool winners = false;
    // Per cent of the games that reached the move's prefix; it counts games even when winners is
    // set.
    int min_share = 0;
};

// What the book must offer: the moves of the games in each position, as
// selected, found without the book's tree or keys.
std::map<std::string, std::set<std::string>> expected_offers(const Selection &s) {
    struct Counts {
        int games = 0, wins = 0;
    };
    // Counts are kept per move sequence and joined per position only at the end. The third and
    // fourth games reach one position after four plies by different orders: by default it offers
    // both b1c3 and g1f3, while with min_games 2 it offers neither, each having one game in its
    // own sequence.
    std::map<std::string, std::map<std::string, Counts>> by_prefix;
    std::map<std::string, std::string> position_of_prefix;
    std::map<std::string, std::set<std::string>> offers;
    for (const Game &g : GAMES) {
        setup_or_fail(START_POSITION);
        std::string prefix;
        for (size_t i = 0; i < g.moves.size(); i++) {
            std::string position = position_text();
            offers[position];   // every position met is checked, offered something or not
            // The cut comes after the position is entered, so the position at the limit is checked
            // too. With 4 plies, moves 0 to 3 are counted and the position after them gains no
            // move from this game.
            if (int(i) == s.plies) break;
            position_of_prefix[prefix] = position;
            Counts &c = by_prefix[prefix][g.moves[i]];
            c.games++;
            // Even indexes are White's moves. In the first game, won by White, e2e4 gains a win
            // and the reply e7e5 does not.
            c.wins += g.winner == (i % 2 == 0 ? WHITE : BLACK);
            play(g.moves[i]);
            prefix += g.moves[i] + " ";
        }
        // The final position is entered as well, so a book that offers moves beyond the end of a
        // game is caught.
        offers[position_text()];
    }
    for (const auto &[prefix, moves] : by_prefix) {
        int total = 0;
        for (const auto &m : moves) total += m.second.games;
        // Each prefix is judged by itself. At a share of 50, e2e4 fails at the start with 4 of 9
        // games (400 < 450), yet e7e5 passes after it with 3 of 4 (300 >= 200). With winners set,
        // the start keeps only e2e4, since d2d4 has no win for White.
        for (const auto &[move, c] : moves)
            if ((s.winners ? c.wins : c.games) >= s.min_games && 100 * c.games >= s.min_share * total)
                offers[position_of_prefix[prefix]].insert(move);
    }
    return offers;
}

// Loads the book with the test tables and compares its answer in each position with
// expected_offers. The lookup goes through book_board, filled from the position text, and not
// through the engine's board.
void check_book_offers(const std::string &book, const Selection &s) {
    ASSERT_EQ(load_rebel_book_files(r1_path().c_str(), r2_path().c_str(), book.c_str(), ""), BOOK_STATE_NO_TOURBOOK);
    int with_moves = 0;
    for (const auto &[position, moves] : expected_offers(s)) {
        int book_side = 0;
        ASSERT_EQ(read_book_position(position.c_str(), book_side), 1);
        BookCandidates c;
        collect_book_candidates(book_board_key(book_board), book_side, c);
        std::set<std::string> got;
        // Sets ignore order and repeats, so this finds missing and surplus moves but says nothing
        // about which comes first.
        for (int i = 0; i < c.count; i++) got.insert(text_of_book_index(c.move[i].from) + text_of_book_index(c.move[i].to));
        EXPECT_EQ(got, moves) << position;
        with_moves += !moves.empty();
    }
    // Without this, a selection that left every position empty would pass by comparing empty sets.
    EXPECT_GT(with_moves, 0);
    free_rebel_book();
}

TEST(BookTool, RandomTablesMadeAndChecked) {
    engine_init();
    std::string dir = make_temp_dir();
    ToolRun made = run_tool(dir, "book tables --seed 7 r1.bin r2.bin");
    ASSERT_EQ(made.status, 0) << made.err;
    // ListShowsCandidatesWeightsAndChances expects the same start key from the tables in
    // tests/data/book: the seed varies the tables, not this key.
    EXPECT_EQ(made.out, "r1.bin, r2.bin: seed 7, start key 05035C45 F1B92B1F\n");
    EXPECT_EQ(read_file(dir + "/r1.bin").size(), size_t(RANDOM_TABLE_BYTES));
    ToolRun checked = run_tool(dir, "book check r1.bin r2.bin");
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.out, "start key 05035C45 F1B92B1F: the tables fit\n");
    // the same seed gives the same tables, another seed others
    run_tool(dir, "book tables --seed 7 s1.bin s2.bin");
    EXPECT_EQ(read_file(dir + "/r1.bin"), read_file(dir + "/s1.bin"));
    // Overwrites the seed 7 copies, so the comparison above has to come first.
    run_tool(dir, "book tables --seed 8 s1.bin s2.bin");
    EXPECT_NE(read_file(dir + "/r1.bin"), read_file(dir + "/s1.bin"));
    // a swapped pair, a short table, a missing one
    EXPECT_EQ(run_tool(dir, "book check r2.bin r1.bin").status, 1);
    write_file(dir + "/short.bin", read_file(dir + "/r1.bin").substr(0, 100));
    ToolRun short_run = run_tool(dir, "book check short.bin r2.bin");
    EXPECT_EQ(short_run.status, 1);
    EXPECT_EQ(short_run.out, "short.bin: shorter than 4480 bytes\n");
    EXPECT_EQ(run_tool(dir, "book check none.bin r2.bin").status, 1);
    // and the engine's loader takes the made pair
    std::string main = dir + "/main.bin";
    // Two bytes suffice as a main book here, because only the loading is tested and no move is
    // looked up.
    write_file(main, std::string(2, char(0xFF)));
    EXPECT_EQ(load_rebel_book_files((dir + "/r1.bin").c_str(), (dir + "/r2.bin").c_str(), main.c_str(), ""),
              BOOK_STATE_NO_TOURBOOK);
    free_rebel_book();
}

TEST(BookTool, BookFromGamesOffersExactlyTheirMoves) {
    engine_init();
    std::string dir = make_temp_dir();
    write_file(dir + "/games.pgn", GAMES_PGN);
    ToolRun made = run_tool(dir, "book make --out book.bin games.pgn");
    ASSERT_EQ(made.status, 0) << made.err;
    // The nine games hold 66 plies. Nine of them repeat the opening moves of an earlier game (3,
    // 1, 4 and 1), which leaves 57 different moves in the tree.
    EXPECT_EQ(made.out, "book.bin: 9 games (2 skipped), 9 lines, 57 moves\n");
    // the skipped games and the cut one are named, with their lines in the file
    EXPECT_NE(made.err.find("games.pgn:32: game 8 skipped: starts from 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"),
              std::string::npos)
        << made.err;
    EXPECT_NE(made.err.find("game 9 skipped: variant Chess960"), std::string::npos) << made.err;
    // The message counts plies: Bb7 is White's third move and the fifth ply.
    EXPECT_NE(made.err.find("game 10: move 5 \"Bb7\" is not legal here; the first 4 plies are kept"),
              std::string::npos)
        << made.err;
    Selection all;
    check_book_offers(dir + "/book.bin", all);
    // the lines the tool reads back are those of the games (prefixes have no line of their own)
    ToolRun lines = run_tool(dir, "book lines book.bin");
    EXPECT_EQ(lines.status, 0);
    // No kept game is the beginning of another, so each has a line of its own.
    EXPECT_EQ(split_lines(lines.out).size(), 9u);
    EXPECT_NE(lines.out.find("e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7\n"), std::string::npos) << lines.out;
    // the game played most often comes first: 1.e4 in four games
    EXPECT_EQ(lines.out.substr(0, 4), "e2e4");
}

TEST(BookTool, SelectionOptions) {
    engine_init();
    std::string dir = make_temp_dir();
    write_file(dir + "/games.pgn", GAMES_PGN);
    // Pairs the option given to the tool with the same choice for expected_offers; each case
    // changes one field.
    struct Case {
        const char *options;
        Selection s;
    };
    Selection plies4, twice, winners, share;
    plies4.plies = 4;
    twice.min_games = 2;
    winners.winners = true;
    share.min_share = 50;
    const Case cases[] = {
        {"--plies 4", plies4},
        {"--min-games 2", twice},
        {"--winners", winners},
        {"--min-share 50", share},
    };
    for (const Case &c : cases) {
        // The checks inside check_book_offers report only the position, so the trace adds the
        // options that were in force.
        SCOPED_TRACE(c.options);
        ToolRun made = run_tool(dir, std::string("book make --out book.bin ") + c.options + " games.pgn");
        ASSERT_EQ(made.status, 0) << made.err;
        check_book_offers(dir + "/book.bin", c.s);
    }
    // bad option values are refused
    EXPECT_EQ(run_tool(dir, "book make --out book.bin --plies 0 games.pgn").status, 2);
    EXPECT_EQ(run_tool(dir, "book make --out book.bin --plies 201 games.pgn").status, 2);
    EXPECT_EQ(run_tool(dir, "book make --out book.bin --min-games x games.pgn").status, 2);
    // A missing input file gives status 1; the refused option values above give 2.
    EXPECT_EQ(run_tool(dir, "book make --out book.bin none.pgn").status, 1);
}

TEST(BookTool, ListShowsCandidatesWeightsAndChances) {
    engine_init();
    std::string dir = make_temp_dir();
    // The FEN is appended without quotes, so its fields reach the tool as separate words.
    std::string args = "book list --tables '" + data_path("tests/data/book") + "' --main '" +
                       book_data("mainbook.bin") + "' --tour '" + book_data("tourbook.bin") + "' ";
    ToolRun start = run_tool(dir, args + "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(start.status, 0) << start.err;
    // The chances add up to 64 but are not plain shares of the weights: 8 of 14 would be about
    // 37/64, not 40/64.
    EXPECT_EQ(start.out,
              "Rebel book loaded!\n"
              "position key 05035C45 F1B92B1F, white to move\n"
              "3 candidates from the tournament book:\n"
              "  d2d4  weight 8  chance 40/64\n"
              "  e2e4  weight 4  chance 16/64\n"
              "  c2c4  weight 2  chance 8/64\n");
    // The same board with Black to move has no entry, so the side to move must take part in the
    // lookup.
    ToolRun none = run_tool(dir, args + "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(split_lines(none.out).back(), "no book move");
    ToolRun missing = run_tool(dir, "book list --main none.bin 8/8/8/8/8/8/8/K1k5 w - - 0 1");
    EXPECT_EQ(missing.status, 1);
    // The complaint is expected on the output, not on the error stream, and names the tables
    // although none.bin is missing too.
    EXPECT_EQ(missing.out, "Missing obliged file(s)random1.bin and/or random2.bin. Rebel book not loaded!\n");
}

// The shipped default book: its tables fit, and it answers the main openings.
TEST(BookTool, DefaultBook) {
    engine_init();
    ASSERT_EQ(load_rebel_book_files(data_path("data/book/random1.bin").c_str(), data_path("data/book/random2.bin").c_str(),
                                    data_path("data/book/mainbook.bin").c_str(), ""),
              BOOK_STATE_NO_TOURBOOK);
    setup_or_fail(START_POSITION);
    BookCandidates c;
    // The key comes from the fixed constants, not from the board, so the lookup succeeds only if
    // the shipped book was made for that start key. Side 0 is White.
    collect_book_candidates(BookKey{START_KEY1, START_KEY2}, 0, c);
    // The text keeps the order of the candidates, so the order is checked here as well as the
    // moves.
    EXPECT_EQ(candidates_text(as_vector(c)), "e2e4 d2d4 c2c4 ");
    free_rebel_book();
}

}  // namespace
