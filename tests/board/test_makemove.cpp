// make_move and unmake_move: legality, castling in both variants that castle,
// the key (also as key_after_move foresees it), the counts and the exact
// restoration of the position.
#include <gtest/gtest.h>

#include <string>

#include "board/attack.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/variant.h"
#include "search/ordering.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/position_state.h"

namespace {

// The fixture gives each test the same start: engine initialised, variant "normal", ordering
// tables reset and ply at 0. Variant and ply are global state, so a test that switches to Chess960
// or nocastle would otherwise change what the next one sees.
class MakeMove : public ::testing::Test {
protected:
    void SetUp() override {
        engine_init();
        use_variant("normal");
        reset_ordering_tables();
        ply = 0;
    }
    // gtest runs this even when a failed ASSERT leaves a test early, so the tests below can switch
    // variants without restoring them.
    void TearDown() override { use_variant("normal"); }
    static void use_variant(const char *name) { set_variant_name(name); }
};

// The generated move with these squares (and type, when given), or no_move.
Move find_move(const char *from, const char *to, int type = 0) {
    // The generator's list holds moves not yet tested for legality: a pinned piece's move is found
    // here and refused later by make_move. Castling is listed under the king's own start and
    // destination, so e1-g1 and the Chess960 g1-g1 are both found this way.
    Move list[MAX_MOVES];
    int n = generate_moves(list);
    // With type 0 the first entry with the two squares wins. The four promotions of one pawn move
    // share their squares, so a caller that wants a particular one must name the type.
    for (int i = 0; i < n; i++)
        if (list[i].from == sq_of(from) && list[i].to == sq_of(to) && (type == 0 || list[i].type == type)) return list[i];
    return no_move;
}

// A refused move changes nothing at all.
void expect_refused(Move m) {
    // The whole state is captured on both sides of the call and compared, so a leftover in the
    // key, the counts or the history shows up as well as a misplaced man. An empty difference text
    // means the two are equal.
    SavedPosition before, after;
    capture_state(before);
    EXPECT_EQ(make_move(m), 0);
    capture_state(after);
    EXPECT_EQ(state_difference(before, after), "");
}

// The key after the move equals the key of a fresh setup of the position it leads to.
void expect_key_of_fresh_setup() {
    // Takes the incrementally updated key, writes the position out and sets it up again, so that
    // the key is built from scratch. The setup replaces the position and resets history_count to
    // 0: no unmake_move may follow this helper, and callers use it last.
    char fen[128];
    position_to_fen(fen, sizeof fen);
    uint64_t key = hash_key;
    SavedPosition now;
    capture_state(now);
    ASSERT_EQ(setup_position(fen), 1) << fen;
    EXPECT_EQ(hash_key, key) << fen;
}

// The knight on e2 stands between the rook on e7 and the king on e1, so any knight move opens the
// file. The move is in the generated list, and only make_move finds it illegal.
TEST_F(MakeMove, PinnedPieceMayNotExposeItsKing) {
    setup_or_fail("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
    expect_refused(find_move("e2", "c3"));
    EXPECT_EQ(history_count, 0);
    EXPECT_EQ(ply, 0);
}

TEST_F(MakeMove, CastlingThroughAnAttackedSquareIsRefused) {
    // a black bishop on c4 covers f1: refused, nothing changed
    setup_or_fail("4k3/8/8/8/2b5/8/8/4K2R w K - 0 1");
    // The bishop's diagonal runs c4, d3, e2, f1. The king would cross f1 on its way from e1 to g1.
    Move castle = find_move("e1", "g1", MOVE_CASTLE);
    // Shows that castling was generated at all. Without this the refusal below could come from an
    // absent move and not from the attacked square.
    ASSERT_FALSE(is_no_move(castle));
    expect_refused(castle);
    // a bishop that covers only h1, the rook's square, does not stop it
    setup_or_fail("4k3/8/8/3b4/8/8/8/4K2R w K - 0 1");
    // From d5 the diagonal is e4, f3, g2, h1, so e1, f1 and g1, the squares the king touches, stay
    // free of attack.
    ASSERT_EQ(make_move(find_move("e1", "g1", MOVE_CASTLE)), 1);
    EXPECT_EQ(piece[sq_of("g1")], KING);
    EXPECT_EQ(piece[sq_of("f1")], ROOK);
    EXPECT_EQ(piece[sq_of("h1")], EMPTY);
    EXPECT_EQ(castle_rights, 0);
    expect_key_of_fresh_setup();
}

TEST_F(MakeMove, OrdinaryCastlingPathTests) {
    // legal is 1 or 0, as make_move returns it, and why names the reason in the failure message.
    struct Case {
        const char *fen;
        const char *from, *to;
        int legal;
        const char *why;
    };
    // The cases separate the two path rules. All squares between king and rook must be empty, so a
    // knight on b1 stops queen-side castling, but only the king's squares must be free of attack,
    // so a rook on b3 that covers b1 does not.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K1NR w K - 0 1", "e1", "g1", 0, "g1 occupied"},
        {"4k3/8/8/8/8/8/8/4KB1R w K - 0 1", "e1", "g1", 0, "f1 occupied"},
        {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "e1", "c1", 0, "b1 occupied: the rook passes it"},
        {"4k3/8/8/8/8/8/8/R2QK3 w Q - 0 1", "e1", "c1", 0, "d1 occupied"},
        {"4k3/8/8/8/8/8/8/R3K1r1 w Q - 0 1", "e1", "c1", 0, "king in check"},
        {"4k3/8/8/8/8/3r4/8/R3K3 w Q - 0 1", "e1", "c1", 0, "d1 attacked"},
        {"4k3/8/8/8/8/2r5/8/R3K3 w Q - 0 1", "e1", "c1", 0, "c1 attacked: refused after the move"},
        {"4k3/8/8/8/8/1r6/8/R3K3 w Q - 0 1", "e1", "c1", 1, "b1 attacked: only the rook passes it"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "g1", 1, "king-side"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "c1", 1, "queen-side"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8", "g8", 1, "black king-side"},
        {"r3k3/8/8/8/8/8/6B1/4K3 b q - 0 1", "e8", "c8", 1, "the bishop's diagonal ends at the rook on a8"},
        {"r3k3/8/8/8/8/8/8/3RK3 b q - 0 1", "e8", "c8", 0, "d8 attacked by the rook on d1"},
        {"r3k2r/8/8/8/8/Q7/8/4K3 b kq - 0 1", "e8", "g8", 0, "f8 attacked by the queen on a3"},
    };
    for (const Case &c : cases) {
        setup_or_fail(c.fen);
        Move castle = find_move(c.from, c.to, MOVE_CASTLE);
        // Holds for the blocked and attacked cases too: the generator lists castling from the
        // rights, and the path is left to make_move.
        ASSERT_FALSE(is_no_move(castle)) << c.fen;
        if (!c.legal) {
            expect_refused(castle);
            continue;
        }
        ASSERT_EQ(make_move(castle), 1) << c.fen << ": " << c.why;
        expect_key_of_fresh_setup();
    }
}

TEST_F(MakeMove, DoubleStepAlwaysSetsTheEnPassantSquare) {
    // No black pawn stands near e4, so nothing could capture en passant, yet the square is set and
    // enters the key. A FEN with e3 in that position is read the same way, which keeps both keys
    // equal.
    setup_or_fail("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    ASSERT_EQ(make_move(find_move("e2", "e4")), 1);
    EXPECT_EQ(ep_square, sq_of("e3"));
    EXPECT_EQ(hash_key, compute_hash_key());
    EXPECT_EQ(fifty_count, 0);
    // A quiet king move clears the en-passant square again and takes the fifty-move count from 0
    // to 1. The pawn move before it had left the count at 0.
    ASSERT_EQ(make_move(find_move("e8", "d8")), 1);
    EXPECT_EQ(ep_square, -1);
    EXPECT_EQ(fifty_count, 1);
    EXPECT_EQ(hash_key, compute_hash_key());
}

TEST_F(MakeMove, CapturingARookOnItsCornerTakesTheRightAway) {
    setup_or_fail("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    // One move touches two corners: the rook leaves h1 and captures on h8. The rights go from 15
    // through the masks 14 and 11 to 10, which is the queen-side right of each side.
    ASSERT_EQ(make_move(find_move("h1", "h8")), 1);
    EXPECT_EQ(castle_rights, WHITE_QUEENSIDE | BLACK_QUEENSIDE);
    EXPECT_EQ(black_rooks, 1);
    EXPECT_EQ(black_piece_material, 500);
    EXPECT_EQ(fifty_count, 0);
    expect_key_of_fresh_setup();
}

TEST_F(MakeMove, PromotionsAndEnPassantKeepTheCounts) {
    // The pawn on a7 promotes by taking the knight on b8, so each pass changes three counts at
    // once: the pawn goes, the knight goes and the new piece arrives.
    setup_or_fail("1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    SavedPosition before;
    capture_state(before);
    // types and pieces run in parallel: entry k of one is the move type that yields entry k of the
    // other.
    const int types[4] = {MOVE_PROMO_Q, MOVE_PROMO_R, MOVE_PROMO_B, MOVE_PROMO_N};
    const int pieces[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
    for (int k = 0; k < 4; k++) {
        ASSERT_EQ(make_move(find_move("a7", "b8", types[k])), 1);
        EXPECT_EQ(piece[sq_of("b8")], pieces[k]);
        EXPECT_EQ(white_pawns, 0);
        EXPECT_EQ(black_knights, 0);
        EXPECT_EQ(*piece_counter(WHITE, pieces[k]), 1);
        EXPECT_TRUE(board_is_consistent());
        // The loop depends on this: the next promotion starts from the restored position, not from
        // a new setup.
        unmake_move();
        SavedPosition after;
        capture_state(after);
        EXPECT_EQ(state_difference(before, after), "");
    }
    setup_or_fail("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    ASSERT_EQ(make_move(find_move("e5", "d6", MOVE_EP)), 1);
    EXPECT_EQ(piece[sq_of("d5")], EMPTY);
    EXPECT_EQ(black_pawns, 0);
    EXPECT_EQ(black_pawn_material, 0);
    // The taken pawn stood on d5, not on the destination d6, so the history records no captured
    // piece. Code that takes a move back has to know en passant from the move type.
    EXPECT_EQ(game_history[0].captured, EMPTY);
    expect_key_of_fresh_setup();
}

TEST_F(MakeMove, EveryMoveOfAPositionIsTakenBackExactly) {
    const char *fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    };
    for (const char *fen : fens) {
        setup_or_fail(fen);
        // The count must be set after the setup, which overwrites it, and before the capture of
        // the state. A value other than 0 makes a lost restoration visible: a quiet move goes to
        // 8, a capture to 0, and both must come back to 7.
        fifty_count = 7;   // as if the game had gone on: quiet moves count on from here
        SavedPosition before;
        capture_state(before);
        Move list[MAX_MOVES];
        int n = generate_moves(list);
        for (int i = 0; i < n; i++) {
            // Must be asked before make_move, since it foresees the key from the position as it
            // stands.
            const uint64_t predicted = key_after_move(list[i]);
            if (!make_move(list[i])) {
                SavedPosition after;
                capture_state(after);
                EXPECT_EQ(state_difference(before, after), "") << fen << " refused move " << i;
                // A refused move was never entered in the history, so there is nothing to unmake.
                continue;
            }
            // Each move is unmade before the next, so history and ply stand at exactly 1 here for
            // all moves in the list.
            EXPECT_EQ(history_count, 1);
            EXPECT_EQ(ply, 1);
            EXPECT_EQ(hash_key, compute_hash_key());
            // the key the search prefetches with, known before the move
            if (list[i].type != MOVE_CASTLE) {
                EXPECT_EQ(hash_key, predicted) << fen << " move " << i;
            }
            EXPECT_TRUE(board_is_consistent());
            unmake_move();
            SavedPosition after;
            capture_state(after);
            EXPECT_EQ(state_difference(before, after), "") << fen << " move " << i;
        }
    }
}

// Chess960 castling: every path case, with the key of a fresh setup afterwards.
struct Chess960Case {
    // The squares are those of the king, not the rook. Cases with legal 0 leave the last squares
    // empty, because the test reads them only after a successful make.
    const char *fen;
    const char *king_from, *destination;
    int legal;
    const char *king_after, *rook_after, *emptied;   // emptied: a square that must be empty after, or ""
    const char *why;
};

// The FENs name rook files, so G is the right of a rook on g1. Two kinds of case matter most: king
// and rook may swap squares, where placing one before lifting the other would lose a man, and
// either may already stand on its goal. With the rook on b1 and the king on e1, neither crosses
// a1, so a knight there is no obstacle.
const Chess960Case CHESS960_CASES[] = {
    {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1", "g1", 1, "g1", "f1", "", "king f1, rook g1: they swap"},
    {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1", "g1", 1, "g1", "f1", "h1", "king already on g1: only the rook moves"},
    {"4k3/8/8/8/8/8/8/5BKR w H - 0 1", "g1", "g1", 0, "", "", "", "king on g1, f1 occupied"},
    {"4k3/8/8/8/8/8/8/1K3R2 w F - 0 1", "b1", "g1", 1, "g1", "f1", "b1", "long king-side walk, rook already on f1"},
    {"4k3/8/8/8/8/8/8/1K3RN1 w F - 0 1", "b1", "g1", 0, "", "", "", "g1 occupied"},
    {"4k3/8/8/8/8/8/8/1K2nR2 w F - 0 1", "b1", "g1", 0, "", "", "", "e1 occupied"},
    {"4k3/8/8/8/8/4r3/8/1K3R2 w F - 0 1", "b1", "g1", 0, "", "", "", "e1 attacked on the way"},
    {"4k3/8/8/8/8/6r1/8/1K3R2 w F - 0 1", "b1", "g1", 0, "", "", "", "g1 attacked: refused after the move"},
    {"4k3/8/8/8/8/8/8/R3K3 w A - 0 1", "e1", "c1", 1, "c1", "d1", "a1", "ordinary queen-side start"},
    {"4k3/8/8/8/8/8/8/RN2K3 w A - 0 1", "e1", "c1", 0, "", "", "", "b1 must be empty for a rook from a1"},
    {"4k3/8/8/8/8/8/8/1R2K3 w B - 0 1", "e1", "c1", 1, "c1", "d1", "b1", "rook from b1: a1 may hold anything"},
    {"4k3/8/8/8/8/8/8/NR2K3 w B - 0 1", "e1", "c1", 1, "c1", "d1", "b1", "a1 occupied does not matter"},
    {"4k3/8/8/8/8/8/8/1RK5 w B - 0 1", "c1", "c1", 1, "c1", "d1", "b1", "king on c1, rook b1: d1 empty"},
    {"4k3/8/8/8/8/8/8/1RKN4 w B - 0 1", "c1", "c1", 0, "", "", "", "king on c1, rook b1, d1 occupied"},
    {"4k3/8/8/8/8/8/8/R1K5 w A - 0 1", "c1", "c1", 1, "c1", "d1", "a1", "king on c1, rook a1"},
    {"4k3/8/8/8/8/8/8/RNK5 w A - 0 1", "c1", "c1", 0, "", "", "", "king on c1, rook a1, b1 occupied"},
    {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", "b1", "c1", 1, "c1", "d1", "a1", "king b1, rook a1: c1 and d1 empty"},
    {"4k3/8/8/8/8/8/8/RK1N4 w A - 0 1", "b1", "c1", 0, "", "", "", "king b1, d1 occupied"},
    {"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", "d1", "c1", 1, "c1", "d1", "", "king d1 and rook c1 swap"},
    {"4k3/8/8/8/8/8/8/3RK3 w D - 0 1", "e1", "c1", 1, "c1", "d1", "e1", "rook already on d1"},
    {"4k3/8/8/8/8/8/8/R4K2 w A - 0 1", "f1", "c1", 1, "c1", "d1", "f1", "king f1: e1, d1 not attacked"},
    {"4k3/8/8/8/8/3r4/8/R4K2 w A - 0 1", "f1", "c1", 0, "", "", "", "d1 attacked on the way"},
    {"4k3/8/8/8/8/1r6/8/R4K2 w A - 0 1", "f1", "c1", 1, "c1", "d1", "a1", "b1 attacked: only the rook passes it"},
    {"1r3kr1/8/8/8/8/8/8/4K3 b gb - 0 1", "f8", "g8", 1, "g8", "f8", "", "black king f8, rook g8"},
    {"1r3kr1/8/8/8/8/8/8/4K3 b gb - 0 1", "f8", "c8", 1, "c8", "d8", "b8", "black queen-side from f8"},
};

TEST_F(MakeMove, Chess960CastlingPathCases) {
    // Must come before the setup: the variant decides which rook files count as rights, and in
    // ordinary chess a letter such as G names none.
    use_variant("fischerandom");
    for (const Chess960Case &c : CHESS960_CASES) {
        ASSERT_EQ(setup_position(c.fen), 1) << c.fen;
        Move castle = find_move(c.king_from, c.destination, MOVE_CASTLE);
        ASSERT_FALSE(is_no_move(castle)) << c.fen << ": " << c.why;
        if (!c.legal) {
            expect_refused(castle);
            continue;
        }
        SavedPosition before;
        capture_state(before);
        // Saved now because make_move passes the turn to the other side.
        const int s = side;
        ASSERT_EQ(make_move(castle), 1) << c.fen << ": " << c.why;
        EXPECT_EQ(piece[sq_of(c.king_after)], KING) << c.fen;
        EXPECT_EQ(colour[sq_of(c.king_after)], s) << c.fen;
        EXPECT_EQ(s == WHITE ? white_king_sq : black_king_sq, sq_of(c.king_after)) << c.fen;
        EXPECT_EQ(piece[sq_of(c.rook_after)], ROOK) << c.fen;
        if (*c.emptied) {
            EXPECT_EQ(piece[sq_of(c.emptied)], EMPTY) << c.fen;
        }
        // White's two rights are the bits 1 and 2, together 3, and Black's are 4 and 8, together
        // 12. Castling clears both of the mover's.
        EXPECT_EQ(castle_rights & (s == WHITE ? 3 : 12), 0) << c.fen;
        // The king may land on its own rook's square, as in f1-g1 with the rook on g1. That must
        // not be recorded as a capture.
        EXPECT_EQ(game_history[0].captured, EMPTY) << c.fen;
        EXPECT_TRUE(board_is_consistent()) << c.fen;
        // The restoration is tested first and the move then made a second time, because the key
        // check at the end sets up a new position and would leave nothing to unmake.
        unmake_move();
        SavedPosition after;
        capture_state(after);
        EXPECT_EQ(state_difference(before, after), "") << c.fen;
        ASSERT_EQ(make_move(castle), 1);
        expect_key_of_fresh_setup();
    }
}

TEST_F(MakeMove, NoCastlingOutsideTheTwoVariantsThatCastle) {
    // after "new" and "variant nocastle" the rights are still KQkq, and the
    // generator still lists castling: make_move refuses it
    use_variant("nocastle");
    setup_or_fail("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(castle_rights, 15);
    Move list[MAX_MOVES];
    int n = generate_moves(list), legal = 0;
    for (int i = 0; i < n; i++) {
        if (list[i].type == MOVE_CASTLE) {
            // Castling is listed here even with bishops and knights in the way. expect_refused
            // also shows that the position stays usable for the next move of the list.
            expect_refused(list[i]);
            continue;
        }
        if (make_move(list[i])) {
            legal++;
            unmake_move();
        }
    }
    // The 20 are the 16 pawn moves and 4 knight moves of the start position.
    EXPECT_EQ(legal, 20);
    // even with the path clear
    setup_or_fail("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    expect_refused(find_move("e1", "g1", MOVE_CASTLE));
    expect_refused(find_move("e1", "c1", MOVE_CASTLE));
    use_variant("crazyhouse");
    expect_refused(find_move("e1", "g1", MOVE_CASTLE));
}

TEST_F(MakeMove, AFullHistoryRefusesEveryMove) {
    setup_or_fail("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    // fill the history with rook and king moves to and fro
    int n = 0;
    // Four plies return to the same position: a1-a2, e8-d8, a2-a1, d8-e8. The moves after the loop
    // need it to end on a whole cycle, so GAME_HISTORY_SIZE has to be a multiple of four;
    // otherwise a1-a2 would not be on offer.
    while (history_count < GAME_HISTORY_SIZE) {
        int phase = n % 4;
        const char *from = phase == 0 ? "a1" : phase == 1 ? "e8" : phase == 2 ? "a2" : "d8";
        const char *to = phase == 0 ? "a2" : phase == 1 ? "d8" : phase == 2 ? "a1" : "e8";
        ASSERT_EQ(make_move(find_move(from, to)), 1) << n;
        n++;
    }
    EXPECT_EQ(history_count, GAME_HISTORY_SIZE);
    expect_refused(find_move("a1", "a2"));
    // taking one back makes room again
    unmake_move();
    // This is the move just taken back, the fourth of the cycle, so it fills the last entry again.
    EXPECT_EQ(make_move(find_move("d8", "e8")), 1);
    EXPECT_EQ(hash_key, compute_hash_key());
}

// Whether the side to move is in check, found from the move that led to the
// position: every kind of move that can give check, each played after a
// first move so that the position before it was itself reached by a move.
struct CheckAfterMoveCase {
    const char *fen;
    const char *first_from, *first_to;   // a move of the side to move in the FEN
    const char *from, *to;               // the reply whose check is asked for
    int type;                            // 0: whichever type the squares have
    int check;
    const char *why;
};

// In the first case the bishop's diagonal is b3, c4, d5, e6, f7. The pawn that lands on d5 shuts
// it, and exd6 empties d5 though neither square of the capturing pawn lies on the line. Looking
// only at the from and to squares would miss that check.
const CheckAfterMoveCase CHECK_AFTER_MOVE_CASES[] = {
    {"8/3p1k2/8/4P3/8/1B6/8/4K3 b - - 0 1", "d7", "d5", "e5", "d6", MOVE_EP, 1,
     "en passant empties the taken pawn's square on the bishop's diagonal"},
    {"8/3p4/8/R3P2k/8/8/8/4K3 b - - 0 1", "d7", "d5", "e5", "d6", MOVE_EP, 1,
     "en passant empties both squares of the rank between rook and king"},
    {"8/3p4/8/R3P2k/8/8/8/4K3 b - - 0 1", "d7", "d5", "e5", "e6", 0, 0, "the other pawn still shuts the rank"},
    {"8/3P3p/4k3/8/8/8/8/4K3 b - - 0 1", "h7", "h6", "d7", "d8", MOVE_PROMO_N, 1, "promotion to a checking knight"},
    {"8/3P3p/4k3/8/8/8/8/4K3 b - - 0 1", "h7", "h6", "d7", "d8", MOVE_PROMO_Q, 0,
     "a queen on the same square gives none"},
    {"8/3P3p/8/8/3k4/8/8/4K3 b - - 0 1", "h7", "h6", "d7", "d8", MOVE_PROMO_R, 1, "a new rook down the file"},
    {"5k2/7p/8/8/8/8/8/4K2R b K - 0 1", "h7", "h6", "e1", "g1", MOVE_CASTLE, 1, "the castled rook checks"},
    {"4k3/7p/8/8/4N3/8/8/4R1K1 b - - 0 1", "h7", "h6", "e4", "c5", 0, 1, "the knight uncovers the rook's file"},
    {"4k3/7p/8/8/4N3/8/8/4R1K1 b - - 0 1", "h7", "h6", "e4", "f6", 0, 1, "double check: uncovered and direct"},
    {"4k3/7p/8/8/8/8/8/R5K1 b - - 0 1", "h7", "h6", "a1", "a8", 0, 1, "a rook along the back rank"},
    {"4k3/7p/8/8/8/8/3P4/R5K1 b - - 0 1", "h7", "h6", "d2", "d4", 0, 0, "a double step that gives none"},
    {"4k3/7p/8/8/8/8/8/B5K1 b - - 0 1", "h7", "h6", "a1", "b2", 0, 0, "a bishop on a diagonal that misses the king"},
    {"4k3/7p/3P4/8/8/8/8/6K1 b - - 0 1", "h7", "h6", "d6", "d7", 0, 1, "a pawn steps next to the king"},
    {"3qk3/7p/8/8/8/8/3R4/6K1 b - - 0 1", "h7", "h6", "d2", "d8", 0, 1, "a capture gives check"},
};

TEST_F(MakeMove, CheckAfterEveryKindOfMove) {
    for (const CheckAfterMoveCase &c : CHECK_AFTER_MOVE_CASES) {
        setup_or_fail(c.fen);
        ASSERT_EQ(make_move(find_move(c.first_from, c.first_to)), 1) << c.fen;
        // Makes sure the check found at the end comes from the reply and was not there before it.
        ASSERT_EQ(king_in_check(), 0) << c.fen;
        Move m = find_move(c.from, c.to, c.type);
        ASSERT_FALSE(is_no_move(m)) << c.fen << ": " << c.why;
        ASSERT_EQ(make_move(m), 1) << c.fen << ": " << c.why;
        // The turn has passed, so this is the king of the side that has to answer the check.
        // is_attacked takes the king's own side as its second argument.
        const int king = side == WHITE ? white_king_sq : black_king_sq;
        EXPECT_EQ(king_in_check(), c.check) << c.fen << ": " << c.why;
        EXPECT_EQ(is_attacked(king, side), c.check) << c.fen << ": " << c.why;
    }
}

// Whether the move leaves its side's king attacked, found on a copy of the
// board arrays with the full attack test (castling and en passant excepted).
bool exposes_own_king(const Move &m) {
    // The trial is played in the global arrays themselves and then undone, so both squares are
    // saved before the first write. Castling and en passant change more than two squares and do
    // not fit this scheme. A promoting pawn stays a pawn here, which does no harm: the kind of an
    // own man does not alter what attacks the king.
    const int s = side;
    const int moved = piece[m.from], taken = piece[m.to], taken_colour = colour[m.to];
    piece[m.to] = moved;
    colour[m.to] = s;
    piece[m.from] = EMPTY;
    colour[m.from] = EMPTY;
    // The arrays were written directly, so the bitboards have to be rebuilt before the attack
    // test, and once more after the arrays are restored.
    fill_bitboards();
    // The king squares are not updated by the trial, so for a king move the destination is used.
    const int king = moved == KING ? m.to : s == WHITE ? white_king_sq : black_king_sq;
    const bool attacked = is_attacked(king, s) != 0;
    piece[m.from] = moved;
    colour[m.from] = s;
    piece[m.to] = taken;
    colour[m.to] = taken_colour;
    fill_bitboards();
    return attacked;
}

// At every node of a small tree, moves and passes mixed, the check the
// position remembers is the full attack test's; so is every move's legality.
void walk_checking_the_check(int depth, const char *fen) {
    // Each node compares two answers: the check found from the last move, and the full attack
    // test. The recursion then goes through a pass and every legal move. A failed ASSERT ends only
    // this call, not the callers above it.
    const int king = side == WHITE ? white_king_sq : black_king_sq;
    const int in_check = is_attacked(king, side);
    ASSERT_EQ(king_in_check(), in_check) << fen << " at history " << history_count;
    if (depth == 0) return;
    // A side in check may not pass, since its king could then be taken.
    if (!in_check) {
        make_null_move();
        const int other_king = side == WHITE ? white_king_sq : black_king_sq;
        EXPECT_EQ(king_in_check(), is_attacked(other_king, side)) << fen << " after a pass";
        // A pass uses up two levels: from depth 3 it continues at depth 1, and from depth 1 only
        // the check after the pass is compared.
        if (depth > 1) walk_checking_the_check(depth - 2, fen);
        unmake_null_move();
    }
    Move list[MAX_MOVES];
    const int n = generate_moves(list);
    int legal = 0;
    for (int i = 0; i < n; i++) {
        const int s = side;
        const bool plain = list[i].type != MOVE_CASTLE && list[i].type != MOVE_EP;
        // Worked out before make_move, while the board is still that of the node.
        const bool exposed = plain && exposes_own_king(list[i]);
        const int made = make_move(list[i]);
        if (plain) {
            EXPECT_EQ(made, exposed ? 0 : 1) << fen << " at history " << history_count << " move " << i;
        }
        if (!made) continue;
        legal++;
        // This covers castling and en passant too, which the comparison above leaves out.
        EXPECT_EQ(is_attacked(s == WHITE ? white_king_sq : black_king_sq, s), 0) << fen;
        walk_checking_the_check(depth - 1, fen);
        unmake_move();
    }
    // All moves are unmade by now, so the list still belongs to this position and the count can be
    // compared with what make_move accepted.
    EXPECT_EQ(count_legal_moves(list, n), legal) << fen << " at history " << history_count;
}

TEST_F(MakeMove, RememberedCheckAgreesWithTheFullTestInATree) {
    const char *fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r1bqk2r/pppp1Bpp/2n2n2/2b1p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 0 4",
    };
    for (const char *fen : fens) {
        setup_or_fail(fen);
        walk_checking_the_check(3, fen);
    }
}

// Out of a check the last move gave, found from that move: each move of the
// position is legal exactly when the full attack test says so.
TEST_F(MakeMove, MovesOutOfACheckTheLastMoveGave) {
    // In the third case the knight on f6 and the rook on e1 both give check. The pawn on g7 can
    // take the knight, but the rook's check remains, so the capture is illegal.
    const struct {
        const char *fen;
        const char *first_from, *first_to, *from, *to;
    } cases[] = {
        {"4kb2/7p/8/8/4N3/8/8/4R1K1 b - - 0 1", "h7", "h6", "e4", "f6"},   // double: no block helps
        {"4kb2/7p/8/8/4N3/8/8/4R1K1 b - - 0 1", "h7", "h6", "e4", "c5"},   // uncovered: the bishop blocks
        {"4k3/6pp/8/8/4N3/8/8/4R1K1 b - - 0 1", "h7", "h6", "e4", "f6"},   // double: taking the knight is not enough
        {"8/3p1k2/2n5/4P3/8/1B6/8/4K3 b - - 0 1", "d7", "d5", "e5", "d6"},  // en passant uncovers the bishop
    };
    for (const auto &c : cases) {
        setup_or_fail(c.fen);
        ASSERT_EQ(make_move(find_move(c.first_from, c.first_to)), 1) << c.fen;
        ASSERT_EQ(make_move(find_move(c.from, c.to)), 1) << c.fen;
        ASSERT_EQ(king_in_check(), 1) << c.fen;
        // Depth 1 tries each reply to the check, and the calls at depth 0 compare the check after
        // each legal one.
        walk_checking_the_check(1, c.fen);
    }
}

// Moves out of check by men other than the king: each refused one leaves the
// position as it was, and the counting of legal moves agrees with make.
struct EvasionCase {
    // A type of 0 accepts whichever move has the two squares, and legal is the result expected
    // from make_move.
    const char *fen;
    const char *from, *to;
    int type;
    int legal;
    const char *why;
};

// With the rook on e5 and the king on e1, only e4, e3 and e2 block and only e5 captures; e6 is on
// the line but behind the checker. En passant is the exception: exd6 removes the checking pawn on
// d5 without landing on it. In the last case Be3 would shut the file but open the diagonal from a5
// to e1.
const EvasionCase EVASION_CASES[] = {
    {"4k3/4r3/8/8/8/8/3B4/4K3 w - - 0 1", "d2", "e3", 0, 1, "the bishop steps between"},
    {"4k3/4r3/8/8/8/8/3B4/4K3 w - - 0 1", "d2", "c3", 0, 0, "a bishop move that leaves the file open"},
    {"4k3/8/8/8/8/8/4r3/3QK3 w - - 0 1", "d1", "e2", 0, 1, "the queen takes the rook next to the king"},
    {"4k3/8/8/8/8/8/4r3/3QK3 w - - 0 1", "d1", "d2", 0, 0, "nothing stands between neighbours"},
    {"4r1k1/8/8/8/8/3n4/4B3/4K3 w - - 0 1", "e2", "d3", 0, 0, "the pinned bishop may not take the knight"},
    {"6k1/8/8/8/8/3n4/4B3/4K3 w - - 0 1", "e2", "d3", 0, 1, "unpinned, it may"},
    {"4r1k1/8/8/8/8/3n4/8/1Q2K3 w - - 0 1", "b1", "d3", 0, 0, "in double check only the king moves"},
    {"7k/2N5/8/4r3/8/6N1/8/4K3 w - - 0 1", "g3", "e4", 0, 1, "a knight blocks next to the rook"},
    {"7k/2N5/8/4r3/8/6N1/8/4K3 w - - 0 1", "g3", "e2", 0, 1, "or next to the king"},
    {"7k/2N5/8/4r3/8/6N1/8/4K3 w - - 0 1", "c7", "e6", 0, 0, "a square on the line beyond the checker"},
    {"7k/2N5/8/4r3/8/6N1/8/4K3 w - - 0 1", "c7", "d5", 0, 0, "a square beside the line"},
    {"7k/8/2N5/4r3/8/8/8/4K3 w - - 0 1", "c6", "e5", 0, 1, "a knight takes the checker"},
    {"4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1", "e5", "d6", MOVE_EP, 1, "en passant takes the checking pawn"},
    {"4k3/8/8/8/8/8/1p6/K1R5 w - - 0 1", "c1", "b1", 0, 0, "a pawn's check is not blocked"},
    {"4k3/8/8/8/8/8/1p6/K1R5 w - - 0 1", "a1", "b2", 0, 1, "the king takes it"},
    {"4r1k1/8/8/b7/8/8/3B4/4K3 w - - 0 1", "d2", "e3", 0, 0, "a pinned bishop may not step between"},
};

TEST_F(MakeMove, MovesOutOfCheck) {
    for (const EvasionCase &c : EVASION_CASES) {
        setup_or_fail(c.fen);
        Move m = find_move(c.from, c.to, c.type);
        ASSERT_FALSE(is_no_move(m)) << c.fen << ": " << c.why;
        if (c.legal) {
            EXPECT_EQ(make_move(m), 1) << c.fen << ": " << c.why;
        } else {
            expect_refused(m);
        }
        // A legal move was left on the board above, so the position is set up again before its
        // moves are counted.
        setup_or_fail(c.fen);
        Move list[MAX_MOVES];
        const int n = generate_moves(list);
        int legal = 0;
        for (int i = 0; i < n; i++)
            if (make_move(list[i])) {
                legal++;
                unmake_move();
            }
        // Two independent counts must agree: one by making each move, the other by
        // count_legal_moves from the same list.
        EXPECT_EQ(count_legal_moves(list, n), legal) << c.fen;
    }
}

}  // namespace
