// Small rules of the search that the node counts of the signature would only
// show as "counts differ": the key after a null move, the killer update and
// the history bonus, each checked on its own.
#include <gtest/gtest.h>

#include "board/killers.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "board/position.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/tt.h"
#include "tests/helpers/engine.h"

namespace {

// A null move gives the move to the other side and ends the en-passant right:
// the key must be the one of that position computed from scratch, or the
// table would confuse it with the position where the capture is still there.
TEST(SearchRules, NullMoveKeyDropsTheEnPassantSquare) {
    const char *const positions[] = {
        "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",   // Black may take en passant
        "rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 3",   // White may
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",       // none
    };
    for (const char *fen : positions) {
        SCOPED_TRACE(fen);
        setup_or_fail(fen);
        const uint64_t before = hash_key;
        const int ep = ep_square, mover = side, fifty = fifty_count;
        make_null_move();
        EXPECT_EQ(ep_square, -1);
        EXPECT_EQ(side, 1 - mover);
        EXPECT_EQ(hash_key, compute_hash_key());
        unmake_null_move();
        EXPECT_EQ(hash_key, before);
        EXPECT_EQ(ep_square, ep);
        EXPECT_EQ(side, mover);
        EXPECT_EQ(fifty_count, fifty);
    }
}

// A quiet move that reaches beta becomes the first killer of its ply and the
// old first killer the second; captures and promotions are ordered by their
// own scores and leave the killers alone; a mate score makes the mate killer.
TEST(SearchRules, KillerUpdate) {
    setup_or_fail("4k3/1P6/8/8/8/2p5/3P4/4K2R w K - 0 1");
    reset_ordering_tables();
    ply = 3;
    const Move quiet1 = {square_from_text("h1"), square_from_text("h5"), MOVE_NORMAL, 0};
    const Move quiet2 = {square_from_text("e1"), square_from_text("f1"), MOVE_NORMAL, 0};
    const Move pawn_step = {square_from_text("d2"), square_from_text("d4"), MOVE_DOUBLE, 0};
    const Move capture = {square_from_text("d2"), square_from_text("c3"), MOVE_NORMAL, 0};
    const Move promotion = {square_from_text("b7"), square_from_text("b8"), MOVE_PROMO_Q, 0};
    const Move castling = {square_from_text("e1"), square_from_text("g1"), MOVE_CASTLE, 0};

    note_cut_off(quiet1, 50);
    EXPECT_TRUE(same_squares(killer1[3], quiet1));
    EXPECT_TRUE(is_no_move(killer2[3]));
    note_cut_off(quiet2, 50);
    EXPECT_TRUE(same_squares(killer1[3], quiet2));
    EXPECT_TRUE(same_squares(killer2[3], quiet1));
    note_cut_off(pawn_step, 50);   // a double step is quiet too
    EXPECT_TRUE(same_squares(killer1[3], pawn_step));
    EXPECT_TRUE(same_squares(killer2[3], quiet2));
    note_cut_off(castling, 50);
    EXPECT_TRUE(same_squares(killer1[3], castling));

    for (const Move &m : {capture, promotion}) {
        note_cut_off(m, 50);
        EXPECT_TRUE(same_squares(killer1[3], castling));
        EXPECT_TRUE(same_squares(killer2[3], pawn_step));
    }
    // other plies keep theirs
    EXPECT_TRUE(is_no_move(killer1[2]));
    EXPECT_TRUE(is_no_move(killer1[4]));

    EXPECT_TRUE(is_no_move(mate_killer[3]));
    note_cut_off(capture, MATE_BOUND);
    EXPECT_TRUE(same_squares(mate_killer[3], capture));
    EXPECT_TRUE(same_squares(killer1[3], castling));   // a mating move is no ordinary killer
    ply = 0;
}

// A move that raises alpha gets the depth in plies added to its counter; the
// largest counter is followed up to its ceiling.
TEST(SearchRules, HistoryBonusIsTheDepthInPlies) {
    setup_or_fail("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    reset_ordering_tables();
    const Move rook = {square_from_text("h1"), square_from_text("h5"), MOVE_NORMAL, 0};
    const Move king = {square_from_text("e1"), square_from_text("d2"), MOVE_NORMAL, 0};
    note_alpha_raise(rook, 3);
    EXPECT_EQ(history[rook.from][rook.to], 3);
    EXPECT_EQ(max_history, 3);
    note_alpha_raise(rook, 5);
    EXPECT_EQ(history[rook.from][rook.to], 8);
    note_alpha_raise(king, 2);
    EXPECT_EQ(history[king.from][king.to], 2);
    EXPECT_EQ(max_history, 8);   // the largest counter, not the last one
    EXPECT_EQ(history[rook.to][rook.from], 0);   // by from and to: the way back is another move
    // max_history stops at its limit while the counter goes on
    history[king.from][king.to] = MAX_HISTORY_LIMIT;
    note_alpha_raise(king, 7);
    EXPECT_EQ(history[king.from][king.to], MAX_HISTORY_LIMIT + 7);
    EXPECT_EQ(max_history, MAX_HISTORY_LIMIT);
    reset_ordering_tables();
    EXPECT_EQ(history[rook.from][rook.to], 0);
    EXPECT_EQ(max_history, 0);
}

}  // namespace
