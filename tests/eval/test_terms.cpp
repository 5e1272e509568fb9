// The evaluation terms one by one, on small positions worked out by hand.
#include <gtest/gtest.h>

#include <string>

#include "board/attack.h"
#include "eval/king_attack.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/eval.h"

namespace {

int sq(const char *name) { return (8 - (name[1] - '0')) * 8 + (name[0] - 'a'); }

// Sets up a position and runs the preparation pass, with all totals at 0.
void prepare(const char *fen) {
    setup_or_fail(fen);
    prepare_evaluation();
    white_score = black_score = 0;
    white_mg = white_eg = black_mg = black_eg = 0;
}

int owner_total(int square) { return colour[square] == WHITE ? white_score : black_score; }

// The pawn's values beyond its square (structure, and a passer's endgame extras).
int pawn_mg(int square) {
    int mg, eg;
    pawn_structure_term(square, mg, eg);
    return mg;
}
int pawn_eg(int square) {
    int mg, eg;
    pawn_structure_term(square, mg, eg);
    return eg;
}

// The king attack of a position prepared, alone: the piece loop finds what
// the pieces attack, then only the king attack's bonuses are kept.
void king_attack_alone() {
    opening_piece_terms();
    white_score = black_score = 0;
    king_attack_after_piece_loop();
}

// Whether the enemy's men other than its king attack sq (the king still blocks lines).
int attacked_without_king(int sq, int defender) {
    return (attackers_of(sq, defender, occupied_squares()) & ~men_bits[1 - defender][KING]) != 0;
}

int opening_term(int square) {
    white_score = black_score = 0;
    opening_piece_term(square);
    return owner_total(square);
}

int endgame_term(int square) {
    white_score = black_score = 0;
    endgame_piece_term(square);
    return owner_total(square);
}

void transition_term(int square, int &mg, int &eg) {
    white_mg = white_eg = black_mg = black_eg = 0;
    transition_piece_term(square);
    mg = colour[square] == WHITE ? white_mg : black_mg;
    eg = colour[square] == WHITE ? white_eg : black_eg;
}

struct TermCase {
    const char *fen;
    const char *square;
    int expected;
    const char *why;
};

TEST(EvalPieces, OpeningTermsWorkedByHand) {
    const TermCase cases[] = {
        // pst 20, mobility 8 -> 25, outpost 2 x 10, tropism (distance 3) 2, two own pawns -12
        {"4k3/8/8/3N4/2P1P3/8/8/4K3 w - -", "d5", 55, "knight outpost with two defenders"},
        // c7 is taken from the mobility (24) and that pawn could still reach c6: no outpost
        {"4k3/2p5/8/3N4/2P1P3/8/8/4K3 w - -", "d5", 34, "black pawn behind on c7"},
        // a black pawn level with the knight cannot chase it
        {"4k3/8/8/2pN4/2P1P3/8/8/4K3 w - -", "d5", 55, "black pawn beside"},
        {"4k3/8/8/2p1p3/3n4/8/8/4K3 b - -", "d4", 55, "black knight read at the mirrored square d5"},
        // pst at e6 20, mobility 25, outpost 5 once, tropism 2, one own pawn -16
        {"4k3/8/8/8/3p4/4n3/8/4K3 b - -", "e3", 36, "black knight with one defender"},
        // pst 50, corner h1 holds a rook: no bonus; shelter scaled to 0 by Black's lack of pieces
        {"4k3/8/8/8/8/8/5PPP/6KR w - -", "g1", 50, "king next to its rook"},
        {"4k3/8/8/8/8/8/5PPP/6K1 w - -", "g1", 90, "castled corner empty"},
        // the shelter (no black pawns: -15 - 15 - 7 = -37) now counts by Black's material: 315 / 3220
        {"4k3/8/8/8/8/8/5PPP/6Kn w - -", "g1", 90 - 3, "enemy knight in the corner"},
        {"4k3/8/8/8/8/8/5PPP/6Kr w - -", "g1", 50 - 5, "enemy rook in the corner (shelter 500 / 3220)"},
        {"4k3/8/8/8/8/8/5PPP/6KB w - -", "g1", 50, "own bishop in the corner"},
        {"4k3/8/8/8/8/8/3PPP2/4K3 w - -", "e1", 10, "king on the e-file: no corner"},
        // pst -6, mobility 0 -> -12, shut in -70, three own pawns +6
        {"4k3/8/8/8/8/8/5PPP/6KR w - -", "h1", -82, "rook shut in by the king"},
        {"4k3/8/8/8/8/8/5PPP/5K1R w - -", "h1", -6 - 8 - 70 + 6, "rook shut in, king on f1"},
        {"4k3/8/8/8/8/8/5PPP/4K2R w - -", "h1", -6 - 4 + 6, "king on e1 shuts in nothing"},
        // pst -5, mobility 14 -> 15, no sortie while at home
        {"4k3/8/8/8/8/8/8/1NBQKBN1 w - -", "d1", 10, "queen at home"},
        // pst 0, mobility 23 -> 16, sortie -10
        {"4k3/8/8/8/8/3Q4/8/1NB1KBN1 w - -", "d3", 6, "queen out early"},
        {"4k3/8/8/8/8/3Q4/8/4K3 w - -", "d3", 16, "queen out with the minor pieces developed"},
        // rook a7: pst -6, mobility 14 -> 23, open file 15, no pawns 15, seventh 20
        {"4k3/R7/8/8/8/8/8/4K3 w - -", "a7", 67, "rook on the seventh rank"},
        {"4k3/8/8/8/8/8/r7/4K3 b - -", "a2", 67, "black rook on its seventh rank"},
        // half-open file: pst -6, mobility 8 (a2..a6, b1..d1) -> 16, half-open 10, no own pawn 15
        {"4k3/p7/8/8/8/8/8/R3K3 w - -", "a1", -6 + 16 + 10 + 15, "rook on a half-open file"},
        // knight on a1 hemmed in by b3 and c2: mobility 0 -> -10; pst -50, pawns 2 -> -12
        {"4k3/8/8/8/8/1P6/2P5/N3K3 w - -", "a1", -50 - 10 - 12, "knight without a move"},
        // bishop at home: pst -16, mobility (b2, a3 and d2 ... h6) 7 -> 44, home -5
        {"4k3/8/8/8/8/8/8/2B1K3 w - -", "c1", -16 + 44 - 5, "bishop at home"},
        // pawns: d2 pst -5, home -10; isolated and open -20, passer with v = 0 +10
        {"4k3/8/8/8/8/8/3P4/4K3 w - -", "d2", -5 - 10 - 20 + 10, "centre pawn at home"},
    };
    for (const TermCase &c : cases) {
        prepare(c.fen);
        EXPECT_EQ(opening_term(sq(c.square)), c.expected) << c.why << ": " << c.fen;
    }
}

TEST(EvalPieces, EachPhaseFeedsItsOwnTotals) {
    // the rook on the seventh rank in all three phases
    prepare("4k3/R7/8/8/8/8/8/4K3 w - -");
    int mg, eg;
    transition_term(sq("a7"), mg, eg);
    EXPECT_EQ(mg, 67);
    EXPECT_EQ(eg, 59 + 15 + 15 + 40);   // eg mobility, open file, no pawns, seventh; no pst, no tropism
    EXPECT_EQ(endgame_term(sq("a7")), eg);
    EXPECT_EQ(white_mg + white_eg + black_mg + black_eg - mg - eg, 0);   // only the owner's totals moved

    // a rook on an open file in the endgame: +15 and the eg mobility, no pst
    prepare("4k3/8/8/8/8/8/8/3RK3 w - -");
    EXPECT_EQ(endgame_term(sq("d1")), 54 + 15 + 15);

    // queen on the seventh: mg +10, eg +20
    prepare("4k3/Q7/8/8/8/8/8/4K3 w - -");
    transition_term(sq("a7"), mg, eg);
    const int mobility = walked_mobility(sq("a7"));
    EXPECT_EQ(mobility, 1 + 6 + 7 + 1 + 6);
    EXPECT_EQ(mg, 0 + 16 + 1 + 10);                 // pst, mobility, tropism (distance 4), seventh
    EXPECT_EQ(eg, -16 + 30 + 20);
    EXPECT_EQ(endgame_term(sq("a7")), eg);

    // knight: the mobility and pawn terms go to both totals, the rest to one
    prepare("4k3/8/8/3N4/2P1P3/8/8/4K3 w - -");
    transition_term(sq("d5"), mg, eg);
    EXPECT_EQ(mg, 55);
    EXPECT_EQ(eg, 10 + 25 - 12);
    EXPECT_EQ(endgame_term(sq("d5")), eg);

    // bishop at home: -5 only in the middlegame; its square colour is recorded
    prepare("4k3/8/8/8/8/8/8/2B1K3 w - -");
    white_bishop_colour = -1;
    transition_term(sq("c1"), mg, eg);
    EXPECT_EQ(mg, -16 + 44 - 5);
    EXPECT_EQ(eg, -9 + 44);
    EXPECT_EQ(white_bishop_colour, 1);   // c1 is a dark square

    // pawn: pst to both, the two pawn functions to their totals, the home penalty to mg
    prepare("4k3/8/8/8/8/8/3P4/4K3 w - -");
    transition_term(sq("d2"), mg, eg);
    EXPECT_EQ(mg, -5 + pawn_mg(sq("d2")) - 10);
    EXPECT_EQ(eg, -5 + pawn_eg(sq("d2")));
    EXPECT_EQ(endgame_term(sq("d2")), eg);

    // king: pst and eg pst, corner and shelter only in the middlegame
    prepare("rnbqkbnr/5ppp/8/8/8/8/6PP/6K1 w - -");
    transition_term(sq("g1"), mg, eg);
    EXPECT_EQ(mg, 50 + 40 - 12);
    EXPECT_EQ(eg, -48);
}

TEST(EvalPieces, Mobility) {
    prepare("k7/8/8/8/3Q4/8/8/7K w - -");
    EXPECT_EQ(walked_mobility(sq("d4")), 27);
    prepare("k7/8/8/8/7N/8/8/1K6 w - -");
    EXPECT_EQ(walked_mobility(sq("h4")), 4);   // no jump wraps onto the a- or b-file
    prepare("6kN/8/8/8/8/8/8/K7 w - -");
    EXPECT_EQ(walked_mobility(sq("h8")), 2);
    prepare("4k3/8/8/8/8/1p6/2P5/N3K3 w - -");
    EXPECT_EQ(walked_mobility(sq("a1")), 0);   // a capture on b3 does not count either
    prepare("4k3/8/8/8/8/8/1p6/B3K3 w - -");
    EXPECT_EQ(walked_mobility(sq("a1")), 0);
    prepare("4k3/8/8/8/8/8/1p6/R3K3 w - -");
    EXPECT_EQ(walked_mobility(sq("a1")), 7 + 3);   // a2..a8 and b1..d1
}

// Each piece's term finds the squares it attacks and its mobility (the empty
// ones among them) as the board shows them.
TEST(EvalPieces, MobilityAndAttacksOfEachPieceAgreeWithTheBoard) {
    std::mt19937 rng(5);
    for (int i = 0; i < 3000; i++) {
        random_position_fen(rng);
        prepare_evaluation();
        for (int s = 0; s < 64; s++) {
            const int p = piece[s], c = colour[s];
            if (p != KNIGHT && p != BISHOP && p != ROOK && p != QUEEN) continue;
            piece_attacks[c] = 0;
            opening_piece_term(s);
            ASSERT_EQ(piece_attacks[c], squares_piece_attacks(s)) << s;
            ASSERT_EQ(__builtin_popcountll(piece_attacks[c] & ~occupied_squares()), walked_mobility(s)) << s;
        }
    }
}

TEST(EvalPieces, KingShelterAndItsScaling) {
    const TermCase white_cases[] = {
        {"rnbqkbnr/5ppp/8/8/8/8/5PPP/6K1 w - -", "g1", 0, "full shelter"},
        {"rnbqkbnr/5ppp/8/8/8/8/5PP1/6K1 w - -", "g1", -25, "no h-pawn"},
        {"rnbqkbnr/5pp1/8/8/8/8/5PP1/6K1 w - -", "g1", -40, "no h-pawns at all"},
        {"rnbqkbnr/5ppp/8/8/8/8/6PP/6K1 w - -", "g1", -12, "no f-pawn: half of -25, truncated"},
        {"rnb1kbnr/5pp1/8/8/8/8/5PP1/6K1 w - -", "g1", -28, "-40 scaled by 2270 / 3220"},
        {"rnbqkbnr/5ppp/8/8/8/6P1/5P1P/6K1 w - -", "g1", -10, "g-pawn on the third rank"},
        {"rnbqkbnr/5ppp/8/8/6P1/8/5P1P/6K1 w - -", "g1", -20, "g-pawn further up"},
        {"rnbqkbnr/5p1p/8/8/8/6p1/5P1P/6K1 w - -", "g1", -25 - 10, "enemy pawn on the third rank, own pawn gone"},
        {"rnbqkbnr/5p1p/8/8/6p1/8/5PPP/6K1 w - -", "g1", -5, "enemy pawn on the fourth rank"},
        {"rnbqkbnr/ppp5/8/8/8/8/PPP5/1K6 w - -", "b1", 0, "queen-side shelter"},
        {"rnbqkbnr/1pp5/8/8/8/8/1PP5/2K5 w - -", "c1", -40, "queen-side: the a-file counts in full"},
        {"rnbqkbnr/8/8/8/8/8/5P2/4K3 w - -", "e1", -20, "centre: d- and e-files without pawns"},
        {"rnbqkbnr/8/8/8/8/8/8/4K3 w - -", "e1", -30, "centre: no pawns at all"},
        {"rnbqkbnr/3p4/8/8/8/8/5P2/4K3 w - -", "e1", -10, "centre: an enemy pawn counts too"},
    };
    for (const TermCase &c : white_cases) {
        prepare(c.fen);
        EXPECT_EQ(white_king_shelter(sq(c.square)), c.expected) << c.why << ": " << c.fen;
        // the mirrored position gives Black the same shelter
        const std::string mirror = mirrored_fen();
        prepare(mirror.c_str());
        EXPECT_EQ(black_king_shelter(sq(c.square) ^ 56), c.expected) << c.why << ": " << mirror;
    }
}

struct PawnCase {
    const char *fen;
    const char *square;
    int mg, eg;
    const char *why;
};

TEST(EvalPawns, WorkedByHand) {
    const PawnCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", "a2", 0, 0, "start: no left neighbour"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", "b2", 2, 2, "start: duo with a2"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", "h2", 2, 2, "start: duo with g2"},
        // isolated -10 (-20), open -10 more, passer v = 1: 6 + 10; eg 1 x (2 x (3 + 6) - 4 / 2) + 20,
        // free square +6; the black king is too close to be outrun
        {"4k3/8/8/8/3P4/8/8/4K3 w - -", "d4", -4, -20 + 16 + 20 + 6, "isolated passer"},
        // the doubled front pawn: doubled -10 (-20) on top of the isolated passer on e4
        {"4k3/8/8/8/4P3/8/4P3/4K3 w - -", "e4", -14, -20 - 20 + 16 + 20 + 6, "doubled"},
        // the rear one is not doubled; v = 0 on its start rank
        {"4k3/8/8/8/4P3/8/4P3/4K3 w - -", "e2", -10, -20 + 20, "rear of a doubled pair"},
        {"4k3/8/8/8/8/8/P7/4K3 w - -", "a2", -6, -16 + 20, "a-pawn alone is isolated"},
        {"4k3/8/8/8/8/8/7P/4K3 w - -", "h2", -6, -16 + 20, "h-pawn alone is isolated"},
        {"4k3/8/8/8/8/8/PP6/4K3 w - -", "a2", 30, 40, "a-pawn with a b-pawn"},
        {"4k3/8/8/8/8/8/PP6/4K3 w - -", "b2", 32, 42, "b-pawn: duo with a2"},
        // 7th-rank passer: isolated -8 (-16), eg 10 x (2 x (4 + 6) - 7 / 2) + 20, free square 60, unstoppable 800
        {"4k3/P7/8/8/8/8/8/K7 w - -", "a7", -16 + 60 + 10, -16 + 170 + 20 + 60 + 800, "unstoppable"},
        {"2k5/P7/8/8/8/8/8/K7 w - -", "a7", 54, -16 + 130 + 20 + 60 + 800, "king two away, White to move"},
        {"2k5/P7/8/8/8/8/8/K7 b - -", "a7", 54, -16 + 130 + 20 + 60, "king two away, Black to move"},
        {"1k6/P7/8/8/8/8/8/K7 b - -", "a7", 54, -16 + 10 * (2 * 7 - 3) + 20, "queening square attacked"},
        {"2k5/P7/8/8/8/8/8/K6n w - -", "a7", 54, -16 + 130 + 20 + 60, "a black knight stops the race"},
        // backward e3: its neighbours stand on the 4th rank and a pawn blocks e4
        {"4k3/8/8/8/3PpP2/4P3/8/4K3 w - -", "e3", -10, -10, "backward"},
        {"4k3/8/8/8/3P1P2/4P3/8/4K3 w - -", "e3", 30, 40, "not backward without the blocker"},
        // start-rank pawn two rows behind both neighbours, a pawn two squares ahead
        {"4k3/8/8/8/3PpP2/8/4P3/4K3 w - -", "e2", -10, -10, "backward on the start rank"},
        {"4k3/8/8/8/3P1P2/8/4P3/4K3 w - -", "e2", 30, 40, "two rows behind, nothing in front"},
        {"4k3/8/8/8/8/3P1P2/4P3/4K3 w - -", "e2", 30, 40, "one row behind"},
        // three rows behind: backward whatever stands in front, and again on the open file
        {"4k3/8/8/3P1P2/8/8/4P3/4K3 w - -", "e2", -20 + 30, -10 + 40, "three rows behind"},
        // candidate: one sentry on d6 against one supporter on d4
        {"4k3/8/3p4/8/2PP4/8/8/4K3 w - -", "c4", 10, 20, "candidate passer"},
        {"4k3/8/1p1p4/8/2PP4/8/8/4K3 w - -", "c4", 0, 0, "two sentries, one supporter"},
        // rook behind the passer
        {"4k3/8/8/8/3P4/8/8/3RK3 w - -", "d4", -4, -20 + 16 + 20 + 6 + 70, "rook behind"},
        {"3rk3/8/8/8/3P4/8/8/3RK3 w - -", "d4", -4, -20 + 16 + 20 + 70, "rook behind, enemy rook sees d5"},
    };
    for (const PawnCase &c : cases) {
        prepare(c.fen);
        const int s = sq(c.square);
        EXPECT_EQ(pawn_mg(s), c.mg) << c.why << ": " << c.fen;
        EXPECT_EQ(pawn_eg(s), c.eg) << c.why << ": " << c.fen;
        // and Black's on the mirrored board
        const std::string mirror = mirrored_fen();
        prepare(mirror.c_str());
        EXPECT_EQ(pawn_mg(s ^ 56), c.mg) << c.why << ": " << mirror;
        EXPECT_EQ(pawn_eg(s ^ 56), c.eg) << c.why << ": " << mirror;
    }
}

struct AttackCase {
    const char *fen;
    int black_bonus, white_bonus;
    const char *why;
};

TEST(EvalKingAttack, CountsWorkedByHand) {
    const AttackCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", 0, 0, "start position"},
        {"rr1qk3/8/8/8/8/8/5PPP/6K1 w - -", 0, 0, "nothing next to g1 attacked: base 0"},
        // knight g4 hits f2 and h2: each an unguarded own pawn, 1 + 1: count 4
        {"rr1qk3/8/8/8/6n1/8/5PPP/6K1 w - -", 15, 0, "two attacked pawns"},
        // the rook on f1 guards f2: count 3
        {"rr1qk3/8/8/8/6n1/8/5PPP/5RK1 w - -", 4, 0, "one of them guarded"},
        // g2 empty and attacked, unguarded: 3 + 1
        {"rr1qk3/8/8/8/7n/8/5P1P/6K1 w - -", 15, 0, "attacked empty square in front"},
        // g2 holds a pawn guarded by the knight on e1: 1
        {"rr1qk3/8/8/8/7n/8/5PPP/4N1K1 w - -", 1, 0, "attacked guarded pawn in front"},
        // queen on d1 gives check and hits f1: 1 + 1 unguarded; count 2 -> 2, check +50
        {"rr2k3/8/8/8/8/8/5PPP/3q2K1 w - -", 52, 0, "check"},
        // h1: base 2; neither h1 + 1 (off the row) nor h1 - 7 (a1, another row) is looked at
        {"1rrqk3/8/8/8/8/8/6PP/7K w - -", 2, 0, "king in the corner"},
        // no queen, or a queen with only one helper: nothing
        {"rr2k3/8/8/8/6n1/8/5PPP/6K1 w - -", 0, 0, "no queen"},
        {"3qk3/8/8/8/6n1/8/5PPP/6K1 w - -", 0, 0, "queen and one piece"},
        // the free square in front: empty and unattacked counts 1
        {"rr1qk3/8/8/8/8/8/5P1P/6K1 w - -", 1, 0, "hole in front"},
        // a king that has walked up to g3: base 3, and three empty holes in front
        {"rr1qk3/4p3/8/8/8/6K1/8/8 w - -", 50, 0, "king off its back rank"},
    };
    for (const AttackCase &c : cases) {
        prepare(c.fen);
        king_attack_alone();
        EXPECT_EQ(black_score, c.black_bonus) << c.why << ": " << c.fen;
        EXPECT_EQ(white_score, c.white_bonus) << c.why << ": " << c.fen;
        const std::string mirror = mirrored_fen();
        prepare(mirror.c_str());
        king_attack_alone();
        EXPECT_EQ(white_score, c.black_bonus) << c.why << ": " << mirror;
        EXPECT_EQ(black_score, c.white_bonus) << c.why << ": " << mirror;
    }
}

TEST(EvalKingAttack, AttackTestWithoutKings) {
    prepare("4k3/8/8/8/8/8/3K4/8 w - -");
    EXPECT_EQ(attacked_without_king(sq("d3"), BLACK), 0);   // only the white king sees d3
    prepare("4k3/8/8/8/8/2N5/3K4/8 w - -");
    EXPECT_EQ(attacked_without_king(sq("d5"), BLACK), 1);   // the knight on c3 does
    // a king still blocks a line
    prepare("4k3/8/8/8/3K4/8/8/3R4 w - -");
    EXPECT_EQ(attacked_without_king(sq("d5"), BLACK), 0);
    EXPECT_EQ(attacked_without_king(sq("d3"), BLACK), 1);
    // pawns capture forward only
    prepare("4k3/8/8/8/8/8/4P3/4K3 w - -");
    EXPECT_EQ(attacked_without_king(sq("d3"), BLACK), 1);
    EXPECT_EQ(attacked_without_king(sq("d1"), BLACK), 0);
    prepare("4k3/4p3/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(attacked_without_king(sq("f6"), WHITE), 1);
    EXPECT_EQ(attacked_without_king(sq("f8"), WHITE), 0);
    EXPECT_EQ(attacked_without_king(sq("d7"), WHITE), 0);   // the black king on e8 is left out
}

// The squares the knights, bishops, rooks and queens of colour c attack.
uint64_t squares_pieces_attack(int c) {
    uint64_t attacked = 0;
    for (int s = 0; s < 64; s++)
        if (colour[s] == c) attacked |= squares_piece_attacks(s);
    return attacked;
}

// The squares the piece loop finds its pieces attack are those the board
// shows, and the attack test without kings answers as the board's with the
// enemy king taken off.
TEST(EvalKingAttack, AttackedSquaresAgreeWithTheBoard) {
    std::mt19937 rng(99);
    for (int i = 0; i < 3000; i++) {
        random_position_fen(rng);
        prepare_evaluation();
        opening_piece_terms();
        for (int c = BLACK; c <= WHITE; c++) ASSERT_EQ(piece_attacks[c], squares_pieces_attack(c)) << c;
        for (int s = 0; s < 64; s++)
            for (int defender = BLACK; defender <= WHITE; defender++) {
                const int king = defender == WHITE ? black_king_sq : white_king_sq;
                // leaving the king out can only lose the king's own attack
                const int with_king = is_attacked(s, defender), no_king = attacked_without_king(s, defender);
                if (no_king != with_king) {
                    ASSERT_EQ(with_king, 1) << s;
                    ASSERT_EQ(distance[s][king], 1) << s;
                }
                if (s == king) continue;
                const int expected_no_king = [&] {
                    piece[king] = EMPTY;
                    colour[king] = EMPTY;
                    fill_bitboards();
                    int a = is_attacked(s, defender);
                    piece[king] = KING;
                    colour[king] = 1 - defender;
                    fill_bitboards();
                    return a;
                }();
                // a king taken off the board also stops blocking lines: compare only
                // where it stands on no line through the square
                const int dr = row_of(s) - row_of(king), df = file_of(s) - file_of(king);
                if (dr != 0 && df != 0 && dr != df && dr != -df) {
                    ASSERT_EQ(attacked_without_king(s, defender), expected_no_king) << s;
                }
            }
    }
}

struct MaterialCase {
    const char *fen;
    int white_mg, black_mg, white_eg, black_eg;
    const char *why;
};

TEST(EvalMaterial, Imbalance) {
    const MaterialCase cases[] = {
        {"3nk3/8/8/8/8/8/8/R3K3 w - -", 50, 0, 25, 0, "rook against knight: d = 185"},
        {"4k3/8/8/8/8/8/8/3NK3 w - -", 100, 0, 50, 0, "extra knight: d = 315"},
        {"r3k3/8/8/8/8/8/8/2BNK3 w - -", 50, 0, 0, 0, "two minors for a rook: d = 135, m = 2"},
        {"r3k2r/8/8/8/8/8/8/3QK3 w - -", 50, 0, 25, 0, "queen against two rooks: only the queen rule"},
        {"4k3/8/8/8/8/8/8/R3K3 w - -", 200, 0, 50, 0, "extra rook"},
        {"r3k3/8/8/8/8/8/8/4K3 w - -", 0, 200, 0, 50, "Black's extra rook"},
        {"3qk3/8/8/8/8/8/8/R3K3 w - -", 0, 150, 0, 75, "Black's queen for a rook: d = -450, and the queen"},
        {"r3k3/8/8/8/8/8/8/1NBNK3 w - -", 100, 0, 50, 0, "three minors for a rook: d = 450"},
        {"rr2k3/8/8/8/8/8/8/1NBBNK2 w - -", 50, 0, 25, 0, "four minors for two rooks: d = 270"},
        {"r2rk3/8/8/8/8/8/8/NBNBK3 w - -", 50, 0, 25, 0, "four minors for two rooks, another order"},
        {"4k3/8/8/8/8/8/8/4K3 w - -", 0, 0, 0, 0, "nothing"},
    };
    for (const MaterialCase &c : cases) {
        prepare(c.fen);
        imbalance_middlegame();
        EXPECT_EQ(white_score, c.white_mg) << c.why;
        EXPECT_EQ(black_score, c.black_mg) << c.why;
        white_score = black_score = 0;
        imbalance_endgame();
        EXPECT_EQ(white_score, c.white_eg) << c.why;
        EXPECT_EQ(black_score, c.black_eg) << c.why;
    }
}

TEST(EvalMaterial, PairsAndTheirPenalties) {
    const MaterialCase cases[] = {
        // fields: white and black after bishop_pair(false) + pairs, then with bishop_pair(true)
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", 30 - 8 - 16, 30 - 8 - 16, 30 - 24, 30 - 24,
         "both pairs, 16 pawns"},
        {"rn2k1nr/pppp4/8/8/8/8/PPPP4/R1B1KB1R w - -", 40 + 20 - 16, -8 - 16, 60 - 16, -24,
         "two bishops against knights, 8 pawns"},
        {"r3k2r/pppp4/8/8/8/8/PPPP4/R1B1KB1R w - -", 40 + 30 - 16, -16, 70 - 16, -16, "against no minor"},
        {"1n2kn2/pp6/8/8/8/8/PP6/2B1KB2 w - -", 50 + 20, -8, 0, -8, "two bishops against two knights"},
        {"1n2kn2/pp6/8/8/8/8/PP6/R1B1KB2 w - -", 70, -8, 70, -8, "the same with a rook more"},
        {"2b1kb2/pp6/8/8/8/8/PP6/1N2KN2 w - -", -8, 70, -8, 0, "Black's two bishops against two knights"},
        {"4k3/8/8/8/8/8/8/2BBKB2 w - -", 0, 0, 0, 0, "three bishops are no pair"},
    };
    for (const MaterialCase &c : cases) {
        prepare(c.fen);
        bishop_pair(false);
        knight_and_rook_pairs();
        EXPECT_EQ(white_score, c.white_mg) << c.why;
        EXPECT_EQ(black_score, c.black_mg) << c.why;
        white_score = black_score = 0;
        bishop_pair(true);
        knight_and_rook_pairs();
        EXPECT_EQ(white_score, c.white_eg) << c.why;
        EXPECT_EQ(black_score, c.black_eg) << c.why;
    }
}

TEST(EvalMaterial, Patterns) {
    struct Case {
        const char *fen;
        void (*term)();
        int white, black;
        const char *why;
    } cases[] = {
        {"4k3/B1p5/1p6/8/8/8/8/4K3 w - -", trapped_bishops, -160, 0, "bishop a7 behind b6 and c7"},
        {"1B2k3/2p5/1p6/8/8/8/8/4K3 w - -", trapped_bishops, -160, 0, "bishop b8, a7 empty"},
        {"1B2k3/B1p5/1p6/8/8/8/8/4K3 w - -", trapped_bishops, -160, 0, "a7 and b8: once"},
        {"4k3/B7/1p6/8/8/8/8/4K3 w - -", trapped_bishops, 0, 0, "c7 empty: free"},
        {"4k3/B1P5/1p6/8/8/8/8/4K3 w - -", trapped_bishops, 0, 0, "own pawn on c7"},
        {"4k1B1/5p1B/6p1/8/8/8/8/4K3 w - -", trapped_bishops, -160, 0, "king-side corner, h7 and g8: once"},
        {"4k3/8/8/8/8/1P6/b1P5/4K3 w - -", trapped_bishops, 0, -160, "black bishop on a2"},
        {"4k3/8/8/8/8/6P1/5P2/4K1b1 w - -", trapped_bishops, 0, -160, "black bishop on g1"},
        {"4k3/8/8/8/8/4B3/4P3/4K3 w - -", blocked_centre_pawns, -20, 0, "e2 blocked by its own bishop"},
        {"4k3/8/8/8/8/3n4/3P4/4K3 w - -", blocked_centre_pawns, -20, 0, "d2 blocked by an enemy knight"},
        {"4k3/8/8/8/8/3nn3/3PP3/4K3 w - -", blocked_centre_pawns, -40, 0, "both blocked"},
        {"4k3/3pp3/3NB3/8/8/8/8/4K3 b - -", blocked_centre_pawns, 0, -40, "both black centre pawns blocked"},
        {"4k3/8/8/8/8/8/8/4K3 w - -", pawn_shortage, -50, -50, "no pawns"},
        {"4k3/p7/8/8/8/8/PP6/4K3 w - -", pawn_shortage, 0, -25, "one black pawn"},
    };
    for (const Case &c : cases) {
        prepare(c.fen);
        c.term();
        EXPECT_EQ(white_score, c.white) << c.why << ": " << c.fen;
        EXPECT_EQ(black_score, c.black) << c.why << ": " << c.fen;
    }
}

TEST(EvalMaterial, BadBishop) {
    struct Case {
        const char *fen;
        int white, black;
        const char *why;
    } cases[] = {
        {"4k3/8/8/8/8/8/1P1PPP2/2B1K3 w - -", -45, 0, "dark bishop, three pawns on dark squares"},
        {"4k3/8/8/8/8/8/1P1PPP2/3BK3 w - -", 0, 0, "light bishop, one pawn on light squares"},
        {"4k3/8/8/8/8/2P1P3/1P1P1P2/2B1K3 w - -", -75, 0, "five pawns on its colour"},
        {"4k3/8/8/8/8/8/1P1P4/2B1K3 w - -", 0, 0, "only two pawns"},
        {"4k3/8/8/8/8/8/1P1PPP2/2BBK3 w - -", 0, 0, "two bishops"},
        {"2b1k3/1p1p1p2/8/8/8/8/8/4K3 w - -", 0, -45, "Black's light bishop"},
    };
    for (const Case &c : cases) {
        prepare(c.fen);
        endgame_piece_terms();   // records the bishop colours
        int w = 0, b = 0;
        bad_bishops(w, b);
        EXPECT_EQ(w, c.white) << c.why << ": " << c.fen;
        EXPECT_EQ(b, c.black) << c.why << ": " << c.fen;
    }
}

}  // namespace
