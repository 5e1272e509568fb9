// Move generation: the order of the list, its types and its ordering scores,
// and the reading of typed moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/killers.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/variant.h"
#include "search/ordering.h"
#include "tests/helpers/eval.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/position_state.h"

namespace {

// One generated move in a form a test can compare: the text carries only the two squares, so type
// and score stay separate fields.
struct Listed {
    std::string text;   // from and to squares
    int type;
    int score;
};

// The moves of the position, generated at the given distance from the root
// (the killers and the history are looked up by it).
std::vector<Listed> generated(const char *fen, int at_ply = 0) {
    setup_or_fail(fen);
    ply = at_ply;
    Move list[MAX_MOVES];
    int n = generate_moves(list);
    std::vector<Listed> out;
    for (int i = 0; i < n; i++) {
        Move m = list[i];
        m.type = MOVE_NORMAL;
        char text[8];
        move_to_text(m, text);
        out.push_back({text, list[i].type, list[i].score});
    }
    return out;
}

class MoveGeneration : public ::testing::Test {
protected:
    void SetUp() override {
        engine_init();
        set_variant(VARIANT_NORMAL);
        reset_ordering_tables();
        ply = 0;
    }
};

// Squares count from a8 = 0 to h1 = 63, so White's pawns on row 6 are listed before the knights on
// row 7. From b1 (57) the jump of -15 to c3 comes before the one of -17 to a3.
TEST_F(MoveGeneration, StartPositionInScanOrderThenCastling) {
    auto moves = generated("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const char *expected[20] = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                                "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1c3", "b1a3", "g1h3", "g1f3"};
    ASSERT_EQ(moves.size(), 22u);
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(moves[i].text, expected[i]) << i;
        // The first 16 entries are pawn moves in pairs, single push and then double push, so the
        // odd ones among them are the double pushes.
        EXPECT_EQ(moves[i].type, i < 16 && i % 2 == 1 ? MOVE_DOUBLE : MOVE_NORMAL) << i;
        EXPECT_EQ(moves[i].score, 0) << i;
    }
    // castling from the rights alone, scored like a capture of the man standing there
    EXPECT_EQ(moves[20].text, "e1g1");
    EXPECT_EQ(moves[20].type, MOVE_CASTLE);
    EXPECT_EQ(moves[20].score, SCORE_GOOD_CAPTURE + 100 * KNIGHT - KING);
    EXPECT_EQ(moves[21].text, "e1c1");
    EXPECT_EQ(moves[21].score, SCORE_GOOD_CAPTURE + 100 * BISHOP - KING);
}

// The men come in square order, not by kind: d5 is 27, f3 is 45, b2 is 49 and e1 is 60. Within one
// man the order of directions decides, and a slider finishes one ray before it starts the next.
TEST_F(MoveGeneration, BlackPiecesInTheirDirectionOrders) {
    // knight jumps s-6, s-10, s-15, s-17, s+6, s+10, s+15, s+17; bishop rays -9, -7, +9, +7;
    // rook rays -1, +1, -8, +8; king steps -1, +1, -8, +8, -9, -7, +7, +9
    auto moves = generated("8/8/8/3n4/8/5b2/1r6/K3k3 b - - 0 1");
    std::vector<std::string> texts;
    for (auto &m : moves) texts.push_back(m.text);
    std::vector<std::string> expected = {
        "d5f6", "d5b6", "d5e7", "d5c7", "d5b4", "d5f4", "d5c3", "d5e3",   // knight on d5
        "f3e4", "f3g4", "f3h5", "f3g2", "f3h1", "f3e2", "f3d1",           // bishop on f3, stopped by its own knight
        "b2a2", "b2c2", "b2d2", "b2e2", "b2f2", "b2g2", "b2h2", "b2b3", "b2b4", "b2b5", "b2b6", "b2b7", "b2b8", "b2b1",
        "e1d1", "e1f1", "e1e2", "e1d2", "e1f2",
    };
    EXPECT_EQ(texts, expected);
}

TEST_F(MoveGeneration, PawnOnTheSeventhWithTwoVictimsGivesTwelvePromotions) {
    // The pawn can take on a8 and c8 or push to the empty b8, which gives 3 targets with 4 pieces
    // each. The captures come before the push.
    auto moves = generated("n1r4k/1P6/8/8/8/8/8/K7 w - - 0 1");
    ASSERT_EQ(moves.size(), 15u);   // 12 promotions and three king moves
    const char *targets[3] = {"b7a8", "b7c8", "b7b8"};
    const int types[4] = {MOVE_PROMO_Q, MOVE_PROMO_R, MOVE_PROMO_B, MOVE_PROMO_N};
    // The scores follow the list order queen, rook, bishop, knight, yet the knight ranks second by
    // score. They are the same for all three targets, so neither the knight on a8 nor the rook on
    // c8 adds anything for being taken.
    const int scores[4] = {3000050, 2200000, 2100000, 2300000};
    for (int t = 0; t < 3; t++)
        for (int k = 0; k < 4; k++) {
            const Listed &m = moves[size_t(4 * t + k)];
            EXPECT_EQ(m.text, targets[t]);
            EXPECT_EQ(m.type, types[k]);
            EXPECT_EQ(m.score, scores[k]);
        }
}

TEST_F(MoveGeneration, EnPassantComesLastFromTheASideFirst) {
    // The en passant moves follow even the king's moves, so they are read from the end of the
    // list. The target d6 is 19, and the pawns on c5 (26) and e5 (28) are found at +7 and +9.
    auto moves = generated("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1");
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves[moves.size() - 2].text, "c5d6");
    EXPECT_EQ(moves[moves.size() - 2].type, MOVE_EP);
    EXPECT_EQ(moves.back().text, "e5d6");
    EXPECT_EQ(moves.back().type, MOVE_EP);

    // on the a-file only the pawn from the b-file can take
    moves = generated("4k3/8/8/pP6/8/8/8/4K3 w - a6 0 1");
    int ep = 0;
    for (auto &m : moves)
        if (m.type == MOVE_EP) {
            ep++;
            EXPECT_EQ(m.text, "b5a6");
        }
    EXPECT_EQ(ep, 1);

    // Black's captures: from ep - 9 then ep - 7
    moves = generated("4k3/8/8/8/3pPp2/8/8/4K3 b - e3 0 1");
    EXPECT_EQ(moves[moves.size() - 2].text, "d4e3");
    EXPECT_EQ(moves.back().text, "f4e3");
}

TEST_F(MoveGeneration, KingInCheckStillGetsCastlingFromTheRights) {
    // The queen on g1 gives check and even stands on the king's kingside target, yet both
    // castlings are listed. The list is therefore not a list of legal moves, and a caller has to
    // sort out the illegal ones with make_move.
    auto moves = generated("r3k2r/8/8/8/8/8/8/R3K1qR w KQkq - 0 1");
    int castles = 0;
    for (auto &m : moves) castles += m.type == MOVE_CASTLE;
    EXPECT_EQ(castles, 2);
}

TEST_F(MoveGeneration, KillerAndHistoryScoresByPly) {
    const char *fen = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1";
    auto score_of = [&](const char *text, int at_ply) {
        auto moves = generated(fen, at_ply);
        for (auto &m : moves)
            if (m.text == text) return m.score;
        ADD_FAILURE() << text;
        return -1;
    };
    struct Case {
        int at_ply;
        int table;   // 0 mate killer, 1 killer1, 2 killer2, 3 history
        int stored_ply;
        int expected;
    };
    const Case cases[] = {
        {5, 0, 5, 5000000}, {5, 1, 5, 2800000}, {5, 1, 3, 2700000}, {5, 2, 5, 2600000},
        {5, 2, 3, 2500000}, {2, 1, 0, 2700000}, {2, 2, 0, 2500000},
        // ply 0 and 1 never look two plies up
        {1, 1, 0, 0}, {0, 2, 0, 2600000}, {5, 1, 4, 0}, {5, 3, 0, 1234},
    };
    for (const Case &c : cases) {
        reset_ordering_tables();
        Move m = mv("a1", "a5");
        if (c.table == 0) mate_killer[c.stored_ply] = m;
        if (c.table == 1) killer1[c.stored_ply] = m;
        if (c.table == 2) killer2[c.stored_ply] = m;
        if (c.table == 3) history[m.from][m.to] = 1234;
        EXPECT_EQ(score_of("a1a5", c.at_ply), c.expected) << c.at_ply << " " << c.table << " " << c.stored_ply;
    }
    // the first test that holds decides: the mate killer beats killer1
    reset_ordering_tables();
    mate_killer[3] = killer1[3] = mv("a1", "a5");
    EXPECT_EQ(score_of("a1a5", 3), 5000000);
    // killers only score moves to empty squares; a promotion keeps its own score
    reset_ordering_tables();
    killer1[0] = mv("b7", "b8");
    auto moves = generated("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(moves[0].score, SCORE_PROMO_Q);
    ply = 0;
}

// A good capture scores 3000000 + 100 * victim code - attacker code: a pawn (0) taking a queen (4)
// gets 3000400, a queen taking a pawn 2999996. A bad one scores the difference in piece values
// less 1000, so a knight taking a guarded pawn gets 100 - 315 - 1000 = -1215, below any quiet move
// without history.
TEST_F(MoveGeneration, CaptureScoresAndBadCaptures) {
    auto score_of = [&](const char *fen, const char *text) {
        auto moves = generated(fen);
        for (auto &m : moves)
            if (m.text == text) return m.score;
        ADD_FAILURE() << text;
        return -1;
    };
    // a knight taking a pawn that a pawn guards, and the same pawn unguarded
    EXPECT_EQ(score_of("4k3/2p5/3p4/8/4N3/8/8/4K3 w - - 0 1", "e4d6"), 100 - 315 - 1000);
    EXPECT_EQ(score_of("4k3/8/3p4/8/4N3/8/8/4K3 w - - 0 1", "e4d6"), 2999999);
    // a pawn taking a queen, a queen taking a pawn
    EXPECT_EQ(score_of("4k3/8/3q4/4P3/8/8/8/4K3 w - - 0 1", "e5d6"), 3000400);
    EXPECT_EQ(score_of("4k3/8/3p4/8/8/8/3Q4/4K3 w - - 0 1", "d2d6"), 2999996);
    // Black captures: guarded by a White pawn from below
    EXPECT_EQ(score_of("4k3/8/8/3q4/8/3N4/2P5/4K3 b - - 0 1", "d5d3"), 315 - 950 - 1000);
    EXPECT_EQ(score_of("4k3/8/8/3q4/8/3N4/4P3/4K3 b - - 0 1", "d5d3"), 315 - 950 - 1000);
    EXPECT_EQ(score_of("4k3/8/8/3q4/8/3N4/8/4K3 b - - 0 1", "d5d3"), 3000000 + 100 - 4);
}

// Calls is_bad_capture directly, without generating a list. The edge cases matter because
// neighbours found by plain offsets wrap: h5 is 31 and 31 - 7 = 24 is a5, while a2 is 48 and 48 +
// 7 = 55 is h2.
TEST_F(MoveGeneration, IsBadCaptureRules) {
    struct Case {
        const char *fen;
        const char *from, *to;
        int expected;
    };
    const Case cases[] = {
        {"4k3/8/2p5/3n4/8/8/6B1/4K3 w - - 0 1", "g2", "d5", 0},   // bishop takes a guarded knight: never bad
        {"4k3/8/2p5/3n4/8/8/6Q1/4K3 w - - 0 1", "g2", "d5", 1},   // queen takes a guarded knight
        {"4k3/8/8/3n4/8/8/6Q1/4K3 w - - 0 1", "g2", "d5", 0},     // unguarded
        {"4k3/8/4p3/3n4/8/8/6Q1/4K3 w - - 0 1", "g2", "d5", 1},   // guarded from the other side
        {"4k3/8/8/p7/1P6/8/8/4K3 w - - 0 1", "b4", "a5", 0},      // a pawn capture is never bad
        {"4k3/8/8/8/8/8/7p/nR2K3 w - - 0 1", "b1", "a1", 0},      // h2 is no guard of a1 across the edge
        {"4k3/7p/6n1/8/8/8/6R1/4K3 w - - 0 1", "g2", "g6", 1},    // h7 guards g6
        {"4k3/8/8/p6n/8/8/8/4K2Q w - - 0 1", "h1", "h5", 0},      // a5 is no guard of h5 across the edge
        {"4k3/8/8/8/8/1r6/P6P/4K3 b - - 0 1", "b3", "a2", 0},     // nor h2 of a2 for a Black capturer
    };
    for (const Case &c : cases) {
        setup_or_fail(c.fen);
        EXPECT_EQ(is_bad_capture(sq_of(c.from), sq_of(c.to)), c.expected) << c.fen;
    }
}

// ---- a plain generator, written from the rules alone, that the fast one must equal
// move for move, in the same order and with the same scores

struct Step {
    int rows, files;
};
// The order of the entries in these four tables is part of what is compared. As square offsets the
// knight's read -6, -10, -15, -17, +6, +10, +15, +17. The bishop's lines take +9 before +7, while
// the king's steps take +7 before +9.
const Step KNIGHT_JUMPS[8] = {{-1, 2}, {-1, -2}, {-2, 1}, {-2, -1}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
const Step BISHOP_LINES[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
const Step ROOK_LINES[4] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
const Step KING_STEPS[8] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// One kind for each fast generator: PLAIN_ORDERED for generate_moves, PLAIN_COUNTED for
// generate_unscored_moves, where all but promotions score 0, and PLAIN_CAPTURES for
// generate_captures, which leaves out quiet moves and underpromotions.
enum PlainKind { PLAIN_ORDERED, PLAIN_COUNTED, PLAIN_CAPTURES };

// the square rows and files away, or -1 off the board
int plain_target(int sq, Step s) {
    const int r = sq / 8 + s.rows, f = sq % 8 + s.files;
    // Testing row and file apart stops wrapping: from h5 (row 3, file 7) the step {-1, 1} gives
    // file 8 and so -1, where the bare offset -7 would land on a5.
    return r < 0 || r > 7 || f < 0 || f > 7 ? -1 : r * 8 + f;
}

// Scores a move to an empty square from the killers, or from history when no killer matches.
int plain_quiet_score(int from, int to) {
    // Outside 0 to MAX_PLY - 1 the killer tables must not be indexed, so history alone decides.
    if (ply < 0 || ply >= MAX_PLY) return history[from][to];
    // The entries are tried in falling order of score and the first match returns, so their order
    // here is the ranking. Those two plies back join only from ply 2 on, which keeps the index
    // from going negative.
    std::vector<std::pair<Move, int>> tried = {{mate_killer[ply], SCORE_MATE_KILLER}, {killer1[ply], SCORE_KILLER1}};
    if (ply >= 2) tried.push_back({killer1[ply - 2], SCORE_KILLER1_BEFORE});
    tried.push_back({killer2[ply], SCORE_KILLER2});
    if (ply >= 2) tried.push_back({killer2[ply - 2], SCORE_KILLER2_BEFORE});
    for (auto &[m, score] : tried)
        if (!is_no_move(m) && m.from == from && m.to == to) return score;
    return history[from][to];
}

// A piece (not a pawn) takes a man worth clearly less on a square an enemy pawn guards.
bool plain_bad_capture(int from, int to) {
    const int attacker = piece[from], mover = colour[from];
    // A pawn never captures badly, and neither does a piece whose victim is worth at least its own
    // value less the margin. That is why a bishop may take a guarded knight but a queen may not.
    if (attacker == PAWN || piece_value[piece[to]] >= piece_value[attacker] - BAD_CAPTURE_MARGIN) return false;
    // For a White capture on d6 (row 2) the guards looked for stand on row 1, on c7 and e7. For
    // Black they stand one row further down than the target.
    const int ahead = mover == WHITE ? -1 : 1;   // an enemy pawn guards from the mover's side ahead
    for (int file_step : {-1, 1}) {
        const int guard = plain_target(to, {ahead, file_step});
        if (guard >= 0 && piece[guard] == PAWN && colour[guard] == 1 - mover) return true;
    }
    return false;
}

// The factor of 100 lets the victim's piece code outweigh the attacker's, which only orders
// captures of the same kind of man. Bad captures share one flat score among PLAIN_CAPTURES, but in
// the ordered list they keep their material difference.
int plain_capture_score(int from, int to, PlainKind kind) {
    const bool bad = plain_bad_capture(from, to);
    if (kind == PLAIN_CAPTURES) return bad ? LOSING_CAPTURE : CAPTURE_BASE + 100 * piece[to] - piece[from];
    if (bad) return piece_value[piece[to]] - piece_value[piece[from]] - BAD_CAPTURE_PENALTY;
    return SCORE_GOOD_CAPTURE + 100 * piece[to] - piece[from];
}

// Builds the whole list in the order the fast generators must match: the men by square from a8 to
// h1, then castling, then en passant. It reads the global position and tables, so those must be
// set before the call, and it tests no move for legality.
std::vector<Move> plain_moves(PlainKind kind) {
    std::vector<Move> out;
    auto add = [&](int from, int to, int type, int score) { out.push_back({from, to, type, score}); };
    auto quiet = [&](int from, int to, int type) {
        // Dropping quiet moves here keeps the piece code below the same for every kind.
        if (kind != PLAIN_CAPTURES) add(from, to, type, kind == PLAIN_COUNTED ? 0 : plain_quiet_score(from, to));
    };
    auto capture = [&](int from, int to) {
        add(from, to, MOVE_NORMAL, kind == PLAIN_COUNTED ? 0 : plain_capture_score(from, to, kind));
    };
    // promotions keep their scores in every kind
    auto promotions = [&](int from, int to) {
        add(from, to, MOVE_PROMO_Q, SCORE_PROMO_Q);
        // Only the queen promotion belongs to the captures list, whether it comes from a push or a
        // capture.
        if (kind == PLAIN_CAPTURES) return;
        add(from, to, MOVE_PROMO_R, SCORE_PROMO_R);
        add(from, to, MOVE_PROMO_B, SCORE_PROMO_B);
        add(from, to, MOVE_PROMO_N, SCORE_PROMO_N);
    };
    // a knight's or king's step, or a slider's whole line
    auto target = [&](int from, int to) {
        // A square held by the mover's own man matches neither branch and adds nothing.
        if (colour[to] == EMPTY) quiet(from, to, MOVE_NORMAL);
        else if (colour[to] != side) capture(from, to);
    };
    auto lines = [&](int from, const Step *steps, int n) {
        for (int d = 0; d < n; d++)
            for (int to = plain_target(from, steps[d]); to >= 0; to = plain_target(to, steps[d])) {
                target(from, to);
                // The test comes after target, so the first man on a line is still offered as a
                // capture before the line ends. An own man ends it without a move.
                if (colour[to] != EMPTY) break;
            }
    };
    const int ahead = side == WHITE ? -1 : 1;
    for (int s = 0; s < 64; s++) {
        if (colour[s] != side) continue;
        switch (piece[s]) {
        case PAWN: {
            // A pawn has a square ahead of it, so push serves as an index without a test. The
            // capture squares can be off the board and are checked for that.
            const int push = plain_target(s, {ahead, 0});
            // True when the square beyond the push is off the board, so that the push itself
            // reaches the last row. A White pawn on b7 (row 1) pushes to row 0, and the next row
            // would be -1.
            const bool last = plain_target(push, {ahead, 0}) < 0;
            // the captures toward the a-file first; the quiescence moves put the push first
            const int takes[2] = {plain_target(s, {ahead, -1}), plain_target(s, {ahead, 1})};
            if (last && kind == PLAIN_CAPTURES && piece[push] == EMPTY) promotions(s, push);
            for (int to : takes)
                if (to >= 0 && colour[to] == 1 - side) {
                    if (last) promotions(s, to);
                    else capture(s, to);
                }
            // Leaves the switch, so a blocked pawn gets neither push. The captures were added
            // before this point and stay.
            if (piece[push] != EMPTY) break;
            if (last) {
                if (kind != PLAIN_CAPTURES) promotions(s, push);
                break;
            }
            quiet(s, push, MOVE_NORMAL);
            const bool start = s / 8 == (side == WHITE ? 6 : 1);
            // Starting from its home row, the pawn's second square is surely on the board, and the
            // first is already known to be empty.
            if (start && piece[push + 8 * ahead] == EMPTY) quiet(s, push + 8 * ahead, MOVE_DOUBLE);
            break;
        }
        case KNIGHT:
            for (Step j : KNIGHT_JUMPS)
                if (plain_target(s, j) >= 0) target(s, plain_target(s, j));
            break;
        case BISHOP: lines(s, BISHOP_LINES, 4); break;
        case ROOK: lines(s, ROOK_LINES, 4); break;
        case QUEEN:
            lines(s, BISHOP_LINES, 4);
            lines(s, ROOK_LINES, 4);
            break;
        case KING:
            for (Step j : KING_STEPS)
                if (plain_target(s, j) >= 0) target(s, plain_target(s, j));
            break;
        }
    }
    if (kind != PLAIN_CAPTURES) {
        // from the rights alone, scored by what stands on the king's target
        const int king = side == WHITE ? white_king_sq : black_king_sq;
        // Kingside comes before queenside, matching e1g1 before e1c1 in the start position.
        // Neither the squares between, nor a rook, nor checks are looked at.
        const int rights[2] = {side == WHITE ? WHITE_KINGSIDE : BLACK_KINGSIDE,
                               side == WHITE ? WHITE_QUEENSIDE : BLACK_QUEENSIDE};
        const int targets[2] = {side == WHITE ? G1 : G8, side == WHITE ? C1 : C8};
        for (int i = 0; i < 2; i++)
            if (castle_rights & rights[i])
                add(king, targets[i], MOVE_CASTLE,
                    kind == PLAIN_COUNTED               ? 0
                    : colour[targets[i]] == EMPTY ? plain_quiet_score(king, targets[i])
                                                  : plain_capture_score(king, targets[i], PLAIN_ORDERED));
    }
    if (ep_square >= 0)
        for (int file_step : {-1, 1}) {
            // Steps back from the target to the row of the capturing pawn, the a-side first. For
            // Black with the target e3 (44) that is 35 and then 37, d4 before f4.
            const int from = plain_target(ep_square, {-ahead, file_step});
            if (from < 0 || piece[from] != PAWN || colour[from] != side) continue;
            if (kind == PLAIN_CAPTURES) add(from, ep_square, MOVE_EP, EN_PASSANT_SCORE);
            else quiet(from, ep_square, MOVE_EP);
        }
    return out;
}

// The moves one by one, in their order or, for a generation whose order is
// free (the counting one), sorted.
std::string listing(const Move *list, int n, bool sorted = false) {
    std::vector<std::string> moves;
    for (int i = 0; i < n; i++) {
        char text[8];
        move_to_text(list[i], text);
        moves.push_back(std::string(text) + "/" + std::to_string(list[i].type) + "/" + std::to_string(list[i].score) + " ");
    }
    if (sorted) std::sort(moves.begin(), moves.end());
    std::string out;
    for (const std::string &m : moves) out += m;
    return out;
}

// Killers and history drawn at random: some from the position's own moves
// (quiet ones, captures, castling), some anywhere, some left empty.
void draw_ordering_tables(std::mt19937 &rng, const std::vector<Move> &moves) {
    reset_ordering_tables();
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto some_move = [&]() -> Move {
        const int kind = pick(0, 3);
        // The test for an empty list also protects the last line, which would otherwise draw an
        // index from 0 to -1.
        if (kind == 0 || moves.empty()) return no_move;
        if (kind == 1) return {pick(0, 63), pick(0, 63), MOVE_NORMAL, 0};
        return moves[size_t(pick(0, int(moves.size()) - 1))];
    };
    ply = pick(0, MAX_PLY);   // MAX_PLY itself: too deep for the killers, the history still counts
    // Fills the current ply and the two before it. With ply 5 these are 3, 4 and 5, and the
    // entries at 4 must have no effect, which exposes a generator that looks up the wrong ply.
    for (int p = std::max(0, ply - 2); p <= ply && p < MAX_PLY; p++) {
        mate_killer[p] = some_move();
        killer1[p] = some_move();
        killer2[p] = some_move();
    }
    for (const Move &m : moves)
        if (pick(0, 1)) history[m.from][m.to] = pick(-50, 5000);
}

// Compares the three generations with the plain ones in the position set up.
void expect_plain_lists(std::mt19937 &rng, const std::string &where) {
    const int game_ply = ply;
    draw_ordering_tables(rng, plain_moves(PLAIN_COUNTED));
    Move list[MAX_MOVES];
    const PlainKind kinds[3] = {PLAIN_ORDERED, PLAIN_COUNTED, PLAIN_CAPTURES};
    for (PlainKind kind : kinds) {
        const std::vector<Move> plain = plain_moves(kind);
        const int n = kind == PLAIN_ORDERED   ? generate_moves(list)
                      : kind == PLAIN_COUNTED ? generate_unscored_moves(list)
                                              : generate_captures(list);
        const bool any_order = kind == PLAIN_COUNTED;
        ASSERT_EQ(listing(list, n, any_order), listing(plain.data(), int(plain.size()), any_order))
            << where << " kind " << int(kind) << " ply " << ply;
    }
    reset_ordering_tables();
    ply = game_ply;
}

TEST_F(MoveGeneration, EveryGenerationEqualsThePlainOneAlongRandomGames) {
    std::mt19937 rng(20261226);
    struct Start {
        const char *file;
        const char *variant;
    };
    const Start starts[] = {
        {"tests/data/perft/standard.epd", "normal"},
        {"tests/data/perft/chess960-shredder.epd", "fischerandom"},
    };
    int positions = 0;
    for (const Start &start : starts) {
        set_variant_name(start.variant);
        for (const std::string &fen : fen_lines(start.file)) {
            setup_or_fail(fen.c_str());
            ply = 0;
            for (int game_ply = 0; game_ply < 40; game_ply++) {
                char now[128];
                position_to_fen(now, sizeof now);
                expect_plain_lists(rng, now);
                if (HasFatalFailure()) return;
                positions++;
                Move list[MAX_MOVES];
                const int n = generate_unscored_moves(list);
                std::vector<Move> legal;
                for (int i = 0; i < n; i++)
                    if (make_move(list[i])) {
                        legal.push_back(list[i]);
                        unmake_move();
                    }
                if (legal.empty()) break;
                ASSERT_EQ(make_move(legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)]), 1);
            }
        }
    }
    set_variant(VARIANT_NORMAL);
    // scattered men: promotions by push and capture, long open lines, crowded squares
    for (int i = 0; i < 3000; i++) {
        const std::string fen = random_position_fen(rng);
        expect_plain_lists(rng, fen);
        if (HasFatalFailure()) return;
        positions++;
    }
    EXPECT_GT(positions, 5000);
}

// The index is (8 - rank) * 8 + file, so e3 gives 5 * 8 + 4 = 44. Capital letters, short text and
// null all give -1.
TEST_F(MoveGeneration, SquaresFromText) {
    EXPECT_EQ(square_from_text("a8"), 0);
    EXPECT_EQ(square_from_text("h8"), 7);
    EXPECT_EQ(square_from_text("a1"), 56);
    EXPECT_EQ(square_from_text("h1"), 63);
    EXPECT_EQ(square_from_text("e3"), 44);
    EXPECT_EQ(square_from_text("i1"), -1);
    EXPECT_EQ(square_from_text("a9"), -1);
    EXPECT_EQ(square_from_text("A1"), -1);
    EXPECT_EQ(square_from_text("a"), -1);
    EXPECT_EQ(square_from_text(""), -1);
    EXPECT_EQ(square_from_text(nullptr), -1);
}

TEST_F(MoveGeneration, MoveTypeFromText) {
    struct Case {
        const char *variant;
        const char *fen;
        const char *text;
        int expected;
    };
    const Case cases[] = {
        {"normal", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", MOVE_CASTLE},
        {"normal", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", MOVE_CASTLE},
        {"normal", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", MOVE_CASTLE},
        {"normal", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", 0},
        {"normal", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1d2", 0},
        {"nocastle", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 0},
        {"fischerandom", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 0},
        {"normal", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", MOVE_DOUBLE},
        {"normal", "4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "e7e5", MOVE_DOUBLE},
        {"normal", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e3", 0},
        {"normal", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", MOVE_EP},
        {"normal", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", MOVE_PROMO_Q},
        {"normal", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8R", MOVE_PROMO_R},
        {"normal", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8b", MOVE_PROMO_B},
        {"nocastle", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8N", MOVE_PROMO_N},
        {"normal", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8", 0},
        {"normal", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8x", 0},
        {"normal", "4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", "b2b1n", MOVE_PROMO_N},
        {"normal", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8q", 0},   // only pawns promote
    };
    for (const Case &c : cases) {
        set_variant_name(c.variant);
        setup_or_fail(c.fen);
        EXPECT_EQ(move_type_from_text(square_from_text(c.text), square_from_text(c.text + 2), c.text), c.expected)
            << c.variant << " " << c.text;
    }
    set_variant(VARIANT_NORMAL);
}

}  // namespace
