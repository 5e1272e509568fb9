// The attack test: every kind of attacker, blocked rays and the board edges.
#include <gtest/gtest.h>

#include "board/attack.h"
#include "board/position.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/position_state.h"

namespace {

struct AttackCase {
    const char *fen;
    const char *square;
    // The side that would stand on the square: only men of the other colour count as attackers.
    // Whose turn it is in the FEN plays no part, so several rows with White to move ask for BLACK.
    int defender;
    // Compared by value with what is_attacked returns, so a hit has to equal 1 and not merely be
    // nonzero.
    int expected;
    const char *why;
};

// Hits stand beside near misses on the same or a similar board, so that a rule too wide fails as
// surely as one too narrow. The wrap rows ask about squares near the opposite edge, where
// arithmetic on square numbers alone could run from one row into the next.
const AttackCase ATTACK_CASES[] = {
    {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1", WHITE, 1, "black pawn on d2 takes on e1"},
    {"4k3/8/8/8/8/8/5p2/4K3 w - - 0 1", "e1", WHITE, 1, "black pawn on f2 takes on e1"},
    {"4k3/8/8/8/8/8/4p3/4K3 w - - 0 1", "e1", WHITE, 0, "a pawn does not take straight ahead"},
    {"4k3/8/8/8/8/3p4/8/4K3 w - - 0 1", "e4", WHITE, 0, "a black pawn does not take backwards"},
    {"4k3/8/8/8/8/3p4/8/4K3 w - - 0 1", "c2", WHITE, 1, "but forwards"},
    {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "d5", BLACK, 1, "white pawn on e4 takes on d5"},
    {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "f5", BLACK, 1, "white pawn on e4 takes on f5"},
    {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e5", BLACK, 0, "nor does a white pawn"},
    {"4k3/8/8/8/P7/8/8/4K3 w - - 0 1", "h5", BLACK, 0, "a4 pawn does not wrap to h5"},
    {"4k3/8/8/8/P7/8/8/4K3 w - - 0 1", "h4", BLACK, 0, "a4 pawn does not wrap to h4"},
    {"4k3/8/8/8/7P/8/8/4K3 w - - 0 1", "a6", BLACK, 0, "h4 pawn does not wrap to a6"},
    {"r3k3/8/8/n7/8/8/8/4K3 w - - 0 1", "a1", WHITE, 0, "the knight blocks the rook's file"},
    {"r3k3/8/8/8/8/8/8/4K3 w - - 0 1", "a1", WHITE, 1, "rook down the open file"},
    {"4k3/8/8/8/8/8/8/q3K3 w - - 0 1", "h1", WHITE, 0, "the king on e1 blocks the rank"},
    {"4k3/8/8/8/8/8/8/q3K3 w - - 0 1", "d1", WHITE, 1, "queen along the rank"},
    {"4k3/8/8/8/8/8/8/q3K3 w - - 0 1", "h8", WHITE, 1, "queen up the long diagonal"},
    {"4k3/8/8/8/8/8/6n1/K7 w - - 0 1", "a2", WHITE, 0, "g2 knight does not wrap to a2"},
    {"4k3/8/8/8/8/8/6n1/K7 w - - 0 1", "e1", WHITE, 1, "g2 knight takes on e1"},
    {"4k3/8/8/8/8/8/n7/4K3 w - - 0 1", "h4", WHITE, 0, "a2 knight does not wrap to h4"},
    {"4k3/8/8/8/8/8/n7/4K3 w - - 0 1", "c3", WHITE, 1, "a2 knight takes on c3"},
    {"8/8/8/8/3k4/8/8/K7 w - - 0 1", "e5", WHITE, 1, "king next door, diagonally"},
    {"8/8/8/8/3k4/8/8/K7 w - - 0 1", "d3", WHITE, 1, "king next door, orthogonally"},
    {"8/8/8/8/3k4/8/8/K7 w - - 0 1", "d2", WHITE, 0, "a king two squares away does not attack"},
    {"8/8/8/8/3k4/8/8/K7 w - - 0 1", "f6", WHITE, 0, "nor diagonally two squares away"},
    {"4k3/8/8/8/8/8/8/b3K3 w - - 0 1", "h8", WHITE, 1, "bishop along the long diagonal"},
    {"4k3/8/8/8/8/8/1P6/b3K3 w - - 0 1", "h8", WHITE, 0, "the pawn blocks the diagonal"},
    {"4k3/8/8/8/8/8/8/b3K3 w - - 0 1", "a2", WHITE, 0, "a bishop does not move straight"},
    {"7b/8/8/8/8/8/8/K3k3 w - - 0 1", "a1", WHITE, 1, "from the h8 corner"},
    {"7k/8/8/8/8/8/8/b3K2r w - - 0 1", "h2", BLACK, 0, "black men never attack for Black"},
    {"4k3/8/8/8/8/8/8/R3K2r w - - 0 1", "h1", BLACK, 0, "a king counts only next door"},
    {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", "a8", BLACK, 1, "white rook up the file"},
    {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", "h1", BLACK, 0, "a rook's rank ray stops at the first man"},
    {"4k3/8/8/8/8/8/8/4K1NR b - - 0 1", "f3", BLACK, 1, "white knight g1 covers f3"},
};

TEST(Attack, AttackersRaysAndEdges) {
    for (const AttackCase &c : ATTACK_CASES) {
        setup_or_fail(c.fen);
        EXPECT_EQ(is_attacked(sq_of(c.square), c.defender), c.expected) << c.fen << " " << c.square << ": " << c.why;
    }
}

// Against a plain reference that walks the board square by square, on every
// square of a few crowded positions, for both sides. The reference's answer
// is the set of the attackers' squares.
uint64_t reference_attackers(int target, int defender) {
    uint64_t found = 0;
    // Works because the two colours are 0 and 1; the loops over defender from BLACK to WHITE rely
    // on the same values.
    const int enemy = 1 - defender;
    const int tr = row_of(target), tf = file_of(target);
    for (int s = 0; s < 64; s++) {
        if (colour[s] != enemy) continue;
        // Signed steps from the man to the target. Rows count down the board from rank 8, so a
        // move towards rank 8 has a negative dr: from e4 (row 4) to d5 (row 3) it is -1.
        const int dr = tr - row_of(s), df = tf - file_of(s);
        const int adr = dr < 0 ? -dr : dr, adf = df < 0 ? -df : df;
        // A man does not attack his own square. Without this an enemy king or slider on the target
        // would count himself, as both distances are 0 and there is nothing between to block.
        if (adr == 0 && adf == 0) continue;
        switch (piece[s]) {
        case PAWN:
            // The only test that depends on direction: a white pawn takes towards lower rows, a
            // black one towards higher rows. Straight ahead adf is 0, so that never counts.
            if (adf == 1 && dr == (enemy == WHITE ? -1 : 1)) found |= uint64_t(1) << s;
            break;
        case KNIGHT:
            if ((adr == 1 && adf == 2) || (adr == 2 && adf == 1)) found |= uint64_t(1) << s;
            break;
        case KING:
            if (adr <= 1 && adf <= 1) found |= uint64_t(1) << s;
            break;
        // Bishop, rook and queen; empty squares were already dropped by the colour test.
        default: {
            const bool straight = adr == 0 || adf == 0, diagonal = adr == adf;
            const int p = piece[s];
            // Besides matching the slider to its line, this keeps the walk below finite: from a
            // square on no common line, the steps would miss the target and run off the board.
            if (!((straight && (p == ROOK || p == QUEEN)) || (diagonal && (p == BISHOP || p == QUEEN)))) break;
            const int sr = (dr > 0) - (dr < 0), sf = (df > 0) - (df < 0);
            // Starts one step past the slider and stops before the target, so neither end counts
            // as a blocker. For a rook on a8 and target a1 it looks at rows 1 to 6, and a knight
            // on a5 (row 3) clears the flag.
            int r = row_of(s) + sr, f = file_of(s) + sf;
            bool clear = true;
            while (r != tr || f != tf) {
                if (piece[r * 8 + f] != EMPTY) clear = false;
                r += sr;
                f += sf;
            }
            if (clear) found |= uint64_t(1) << s;
        }
        }
    }
    return found;
}

// Each position needs both kings, since a test below lifts the defender's king from the square
// held in white_king_sq or black_king_sq.
const char *const CROWDED_FENS[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "1n2k1n1/1b1q1b2/3p4/QpPpP1Nr/8/1B3N2/1P1B1P1b/R3K2R w - - 0 1",
};

TEST(Attack, AgreesWithAPlainReferenceOnEverySquare) {
    for (const char *fen : CROWDED_FENS) {
        setup_or_fail(fen);
        for (int target = 0; target < 64; target++)
            for (int defender = BLACK; defender <= WHITE; defender++)
                EXPECT_EQ(is_attacked(target, defender), reference_attackers(target, defender) != 0)
                    << fen << " square " << target << " defender " << defender;
    }
}

// The set of the attackers is exactly the reference's, on every square, also
// with a man taken off the board (occupied without him) as the legality test
// of a king move asks.
TEST(Attack, AttackersAreTheReferencesOnEverySquare) {
    for (const char *fen : CROWDED_FENS) {
        setup_or_fail(fen);
        for (int target = 0; target < 64; target++)
            for (int defender = BLACK; defender <= WHITE; defender++) {
                EXPECT_EQ(attackers_of(target, defender, occupied_squares()), reference_attackers(target, defender))
                    << fen << " square " << target << " defender " << defender;
                // A king stepping back along a slider's line must not shield the square behind
                // him: with a queen on a1 and the king on e1, h1 is attacked only once he is
                // lifted.
                const int king = defender == WHITE ? white_king_sq : black_king_sq;
                const uint64_t without_king = occupied_squares() & ~(uint64_t(1) << king);
                // The reference reads blockers from these arrays, so the king has to leave them
                // while it runs.
                piece[king] = EMPTY;
                colour[king] = EMPTY;
                const uint64_t expected = reference_attackers(target, defender);
                // Put back before attackers_of is called, which therefore has to take its blockers
                // from the set it is given, not from the board. Later squares need him back too.
                piece[king] = KING;
                colour[king] = defender;
                EXPECT_EQ(attackers_of(target, defender, without_king), expected)
                    << fen << " square " << target << " defender " << defender << " without the king";
            }
    }
}

// The pinned set is the plain walk's: on each line from the square the first
// man, when he is the defender's, followed by an enemy slider of the line's
// kind. Every square stands in for the king.
uint64_t reference_pinned(int sq, int defender) {
    // The order matters: the first four are diagonals, the last four ranks and files, and d < 4
    // below picks the slider by it.
    static const int LINE[8][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    uint64_t pinned = 0;
    for (int d = 0; d < 8; d++) {
        const int slider = d < 4 ? BISHOP : ROOK;
        int shield = -1;
        // Begins one step away from sq, so whatever stands on sq itself is ignored and any square
        // can be asked about.
        for (int r = row_of(sq) + LINE[d][0], f = file_of(sq) + LINE[d][1]; r >= 0 && r < 8 && f >= 0 && f < 8;
             r += LINE[d][0], f += LINE[d][1]) {
            const int t = r * 8 + f;
            if (piece[t] == EMPTY) continue;
            // Only the first man on the line can be the shield; the walk then goes on to see what
            // stands behind him.
            if (shield < 0 && colour[t] == defender) {
                shield = t;
                continue;
            }
            // In the third crowded position, seen from a5 for White, the pawn on b5 becomes the
            // shield and the rook on h5 is met next, so b5 is pinned.
            if (shield >= 0 && colour[t] != defender && (piece[t] == slider || piece[t] == QUEEN))
                pinned |= uint64_t(1) << shield;
            // Any other man ends the line: an enemy met first, a second man of the defender, or an
            // enemy who does not move along this line.
            break;
        }
    }
    return pinned;
}

TEST(Attack, PinnedMenAreThePlainWalksOnEverySquare) {
    for (const char *fen : CROWDED_FENS) {
        setup_or_fail(fen);
        for (int sq = 0; sq < 64; sq++)
            for (int defender = BLACK; defender <= WHITE; defender++)
                EXPECT_EQ(pinned_men(sq, defender), reference_pinned(sq, defender))
                    << fen << " square " << sq << " defender " << defender;
    }
}

}  // namespace
