// The lines of the root search as other parts of the engine read them after
// a search: root_lines, best first, one move in each, as many as were asked
// for and the root allows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "tests/helpers/capture_stdout.h"
#include "frontend/game.h"
#include "search/ordering.h"
#include "search/root.h"
#include "search/tt.h"
#include "tests/helpers/support.h"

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
            const int count = generate_root_moves(list);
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
        EXPECT_EQ(legal_variation_length(c.moves.data(), int(c.moves.size())), c.legal);
        EXPECT_EQ(hash_key, key);   // the position is left as it was
        EXPECT_EQ(ply, 0);
    }
}

// The xboard thinking line cuts a variation where it stops being a game from
// the root, as the UCI info line does: moves past that are not the engine's.
TEST(RootLines, ThinkingLineShowsOnlyTheLegalStartOfAVariation) {
    engine_init();
    setup_or_fail("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    RootLine line{};
    line.depth = 3;
    line.score = 12;
    line.bound = HASH_EXACT;
    line.pv[0] = {E2, E4, MOVE_DOUBLE, 0};
    line.pv[1] = {E7, E5, MOVE_DOUBLE, 0};
    line.pv[2] = {E7, E5, MOVE_DOUBLE, 0};   // Black again: a stale move of another subtree
    line.pv[3] = {G1, F3, MOVE_NORMAL, 0};
    line.length = 4;
    const std::string out = capture_stdout([&] { XBOARD_REPORT.line_found(1, line); });
    const std::string shown = " e2e4 e7e5 \n";
    ASSERT_GE(out.size(), shown.size());
    EXPECT_EQ(out.substr(out.size() - shown.size()), shown) << out;
    EXPECT_EQ(out.rfind("3 12 ", 0), 0u);
}

}  // namespace
