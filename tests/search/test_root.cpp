// The lines of the root search as other parts of the engine read them after
// a search: root_lines, best first, one move in each, as many as were asked
// for and the root allows.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "tests/helpers/capture_stdout.h"
#include "frontend/game.h"
#include "search/ordering.h"
#include "search/root.h"
#include "search/tt.h"
#include "tests/helpers/engine.h"

namespace {

std::string move_key(const Move &m) {
    return std::to_string(m.from) + "-" + std::to_string(m.to) + "-" + std::to_string(m.type);
}

struct LinesCase {
    const char *fen;
    int asked;
    const char *only;   // searchmoves: the first n legal moves, or nullptr for all
    int only_count;
    int expected;
};

const LinesCase LINES_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, nullptr, 0, 1},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, nullptr, 0, 4},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 3, nullptr, 0, 3},
    {"k7/8/8/8/8/8/6P1/K7 w - - 0 1", 16, nullptr, 0, 5},            // five legal moves
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8, "", 3, 3},   // three allowed
    {"4k3/8/8/8/8/8/8/R3K3 b Q - 0 1", 64, nullptr, 0, 5},           // the king's five moves
};

TEST(RootLines, BestFirstDistinctAndAsManyAsTheRootAllows) {
    engine_init();
    constexpr int DEPTH = 5;
    for (const LinesCase &c : LINES_CASES) {
        SCOPED_TRACE(std::string(c.fen) + " lines " + std::to_string(c.asked));
        setup_or_fail(c.fen);
        SearchLimits limits = depth_limits(DEPTH);
        limits.multi_pv = c.asked;
        if (c.only) {
            Move list[MAX_MOVES];
            const int count = generate_moves(list);
            for (int i = 0; i < count && limits.search_moves_count < c.only_count; i++)
                if (try_move(list[i])) limits.search_moves[limits.search_moves_count++] = list[i];
        }
        Move best = no_move;
        capture_stdout([&] { best = root_search(limits); });
        ASSERT_EQ(root_line_count, c.expected);
        EXPECT_TRUE(same_move(best, root_lines[0].pv[0]));
        std::set<std::string> moves;
        for (int i = 0; i < root_line_count; i++) {
            const RootLine &line = root_lines[i];
            EXPECT_EQ(line.depth, DEPTH) << i;
            EXPECT_EQ(line.bound, HASH_EXACT) << i;
            EXPECT_GE(line.length, 1) << i;
            EXPECT_TRUE(is_legal_move(line.pv[0])) << i;
            if (i > 0) {
                EXPECT_GE(root_lines[i - 1].score, line.score) << i;
            }
            moves.insert(move_key(line.pv[0]));
            if (c.only) {
                bool allowed = false;
                for (int j = 0; j < limits.search_moves_count; j++) allowed |= same_move(limits.search_moves[j], line.pv[0]);
                EXPECT_TRUE(allowed) << i;
            }
        }
        EXPECT_EQ(int(moves.size()), root_line_count);
    }
}

// After several lines, row 0 of the principal variation is the best line's
// variation: the hint and the expected reply are read from there.
TEST(RootLines, BestLineIsTheVariationLeftInRowZero) {
    engine_init();
    setup_or_fail("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    SearchLimits three = depth_limits(6);
    three.multi_pv = 3;
    Move best = no_move;
    capture_stdout([&] { best = root_search(three); });
    ASSERT_EQ(root_line_count, 3);
    EXPECT_TRUE(same_move(best, pv[0][0]));
    ASSERT_EQ(pv_length[0], root_lines[0].length);
    for (int j = 0; j < pv_length[0]; j++) EXPECT_TRUE(same_move(pv[0][j], root_lines[0].pv[j])) << j;
}

// A variation is shown as far as its moves make a game from the root.
TEST(RootLines, LegalLengthOfAVariation) {
    engine_init();
    setup_or_fail("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const Move e4 = {E2, E4, MOVE_DOUBLE, 0}, e5 = {E7, E5, MOVE_DOUBLE, 0};
    const Move nf3 = {G1, F3, MOVE_NORMAL, 0}, nc6 = {B8, C6, MOVE_NORMAL, 0};
    const Move white_again = {D2, D4, MOVE_DOUBLE, 0};
    struct Case {
        std::vector<Move> moves;
        int legal;
    } cases[] = {
        {{e4, e5, nf3, nc6}, 4},
        {{e4, e5, nc6, nf3}, 2},          // a Black move where White is to move
        {{e4, white_again, e5}, 1},
        {{e4, no_move, e5}, 1},           // an absent move ends it
        {{e5, e4}, 0},
        {{}, 0},
    };
    for (const Case &c : cases) {
        const uint64_t key = hash_key;
        EXPECT_EQ(playable_variation_length(c.moves.data(), int(c.moves.size())), c.legal);
        EXPECT_EQ(hash_key, key);   // the position is left as it was
        EXPECT_EQ(ply, 0);
    }
}

// The moves of a variation in coordinates, each typed as it would be played
// after the ones before it; a move that cannot be played there and those
// after it keep their squares as a plain move.
std::vector<Move> variation_of(const std::string &text) {
    std::vector<Move> moves;
    std::istringstream words(text);
    std::string word;
    int made = 0;
    bool playing = true;
    while (words >> word) {
        const int from = square_from_text(word.c_str()), to = square_from_text(word.c_str() + 2);
        const int typed = move_type_from_text(from, to, word.c_str());   // 0 for a plain move
        Move m = {from, to, playing && typed ? typed : MOVE_NORMAL, 0};
        playing = playing && is_legal_now(m) && make_move(m);
        if (playing) made++;
        moves.push_back(m);
    }
    while (made-- > 0) unmake_move();
    return moves;
}

// No variation goes on past the end of the game: a third occurrence of a
// position (the game's own moves counted), the fifty-move rule, mate or
// stalemate. The move that ends the game is shown; a second occurrence is
// no end.
TEST(RootLines, VariationEndsWhereTheGameEnds) {
    engine_init();
    const char *const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char *const KNIGHTS_OUT_AND_BACK = "g1f3 g8f6 f3g1 f6g8";
    struct Case {
        const char *fen;
        const char *game;   // moves played before the search
        const char *variation;
        int shown;
    } cases[] = {
        {START, "", "g1f3 g8f6 f3g1 f6g8 e2e4", 5},                          // the start twice: no end
        {START, "", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 e2e4", 8},      // three times
        {START, KNIGHTS_OUT_AND_BACK, "g1f3 g8f6 f3g1 f6g8 e2e4", 4},        // with the game's two
        {START, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", "f6g8 e2e4", 1},       // the game's moves and one more
        {START, KNIGHTS_OUT_AND_BACK, "e2e4 e7e5 g1f3", 3},                  // a pawn move ends the count
        // 1. e4: no pawn can take on e3, so the position after it comes
        // back without the en-passant square, a third time after eight
        // plies; with a pawn on d4 it never comes back, and the first to
        // come three times is the one after 1... Nf6, at ply nine
        {START, "e2e4", "g8f6 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8 f3g1 d7d5", 8},
        {"rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4",
         "g8f6 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8 f3g1 g8f6 g1f3", 9},
        {"4k3/8/8/8/8/8/4P3/R3K3 w - - 97 80", "", "a1a2 e8d8 a2a1 d8e8", 3},    // the hundredth ply
        {"4k3/8/8/8/8/8/4P3/R3K3 w - - 97 80", "", "e2e4 e8d8 a1a2", 3},         // a pawn move in time
        {"4k3/8/8/8/8/8/8/R3K3 w - - 100 80", "", "a1a2 e8d8", 1},               // drawn already: one move
        {START, "", "f2f3 e7e5 g2g4 d8h4 e1f2 h4f2", 4},                     // mate, and a move of no game
        {"7k/8/6Q1/8/8/8/8/K7 w - - 0 1", "", "g6f7 h8h7", 1},               // stalemate
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " moves " + c.game + " | " + c.variation);
        setup_or_fail(c.fen);
        std::istringstream game(c.game);
        std::string move;
        while (game >> move) ASSERT_TRUE(play_coordinates(move)) << move;
        ply = 0;
        const std::vector<Move> moves = variation_of(c.variation);
        const uint64_t key = hash_key;
        EXPECT_EQ(playable_variation_length(moves.data(), int(moves.size())), c.shown);
        EXPECT_EQ(hash_key, key);
    }
}

}  // namespace
