// The ordering steps the search relies on: picking, boosting, the variation table.
#include <gtest/gtest.h>

#include "board/position.h"
#include "search/ordering.h"
#include "tests/helpers/engine.h"

namespace {

Move m(int from, int to, int score, int type = MOVE_NORMAL) { return Move{from, to, type, score}; }

TEST(Ordering, PickMoveTakesTheEarliestBestAndLeavesATieAlone) {
    Move list[5] = {m(1, 2, 10), m(3, 4, 50), m(5, 6, 50), m(7, 8, 20), m(9, 10, -5)};
    pick_move(0, 5, list);
    EXPECT_EQ(list[0].from, 3);   // the first of the two 50s
    EXPECT_EQ(list[1].from, 1);   // swapped, all four fields
    EXPECT_EQ(list[1].score, 10);
    pick_move(1, 5, list);
    EXPECT_EQ(list[1].from, 5);
    // list[i] already holds the best score (even tied): nothing moves
    Move tie[3] = {m(1, 2, 7), m(3, 4, 7), m(5, 6, 1)};
    pick_move(0, 3, tie);
    EXPECT_EQ(tie[0].from, 1);
    EXPECT_EQ(tie[1].from, 3);
    // the last entry, or an empty range: nothing at all
    Move one[2] = {m(1, 2, 1), m(3, 4, 9)};
    pick_move(1, 2, one);
    pick_move(0, 0, one);
    EXPECT_EQ(one[0].from, 1);
    EXPECT_EQ(one[1].from, 3);
}

TEST(Ordering, BoostMovesFollowsTheVariationOnlyWhileItIsThere) {
    engine_init();
    reset_ordering_tables();
    ply = 2;
    pv[0][2] = m(12, 28, 0);
    Move list[4] = {m(12, 28, 5, MOVE_DOUBLE), m(6, 21, 3), m(6, 23, 1), m(12, 20, 0)};

    // hash move and variation move both found: both bonuses, still following
    follow_pv = 1;
    boost_moves(4, list, m(6, 21, 0));
    EXPECT_EQ(list[0].score, 5 + PV_MOVE_BONUS);
    EXPECT_EQ(list[1].score, 3 + HASH_MOVE_BONUS);
    EXPECT_EQ(follow_pv, 1);

    // the same move as hash and variation move gets both
    follow_pv = 1;
    boost_moves(4, list, m(12, 28, 0));
    EXPECT_EQ(list[0].score, 5 + 2 * PV_MOVE_BONUS + HASH_MOVE_BONUS);

    // the variation's move is not in the list: following stops, and stays stopped
    Move other[2] = {m(6, 21, 0), m(6, 23, 0)};
    follow_pv = 1;
    boost_moves(2, other, no_move);
    EXPECT_EQ(follow_pv, 0);
    EXPECT_EQ(other[0].score, 0);
    boost_moves(4, list, no_move);   // would match the variation, but no longer following
    EXPECT_EQ(follow_pv, 0);

    // an empty list while following just stops following
    follow_pv = 1;
    boost_moves(0, list, m(12, 28, 0));
    EXPECT_EQ(follow_pv, 0);

    // a hash move that is not in the list changes nothing; no_move matches nothing
    Move plain[2] = {m(6, 21, 4), m(0, 1, 2)};
    boost_moves(2, plain, m(50, 42, 0));
    boost_moves(2, plain, no_move);
    EXPECT_EQ(plain[0].score, 4);
    EXPECT_EQ(plain[1].score, 2);
    ply = 0;
}

TEST(Ordering, OnlyTheFirstOfTwoPromotionsIsBoosted) {
    engine_init();
    follow_pv = 0;
    Move list[4] = {m(9, 1, 3000050, MOVE_PROMO_Q), m(9, 1, 2200000, MOVE_PROMO_R), m(9, 1, 2100000, MOVE_PROMO_B),
                    m(9, 1, 2300000, MOVE_PROMO_N)};
    boost_moves(4, list, m(9, 1, 0, MOVE_PROMO_N));
    EXPECT_EQ(list[0].score, 3000050 + HASH_MOVE_BONUS);
    EXPECT_EQ(list[3].score, 2300000);
}

TEST(Ordering, UpdatePvCopiesTheChildRowAsItStands) {
    engine_init();
    reset_ordering_tables();
    ply = 3;
    pv[4][4] = m(1, 2, 0);
    pv[4][5] = m(3, 4, 0);
    pv[4][6] = m(5, 6, 0);   // beyond the child's length: not copied
    pv_length[4] = 6;
    pv_length[3] = 3;
    update_pv(m(7, 8, 0));
    EXPECT_EQ(pv[3][3].from, 7);
    EXPECT_EQ(pv[3][4].from, 1);
    EXPECT_EQ(pv[3][5].from, 3);
    EXPECT_TRUE(is_no_move(pv[3][6]));
    EXPECT_EQ(pv_length[3], 6);

    // a child that found nothing (length = its own ply) leaves a variation of one move
    pv_length[4] = 4;
    update_pv(m(9, 10, 0));
    EXPECT_EQ(pv[3][3].from, 9);
    EXPECT_EQ(pv_length[3], 4);
    ply = 0;
}

TEST(Ordering, ResetClearsEveryTable) {
    killer1[5] = m(1, 2, 3);
    killer2[5] = m(1, 2, 3);
    mate_killer[5] = m(1, 2, 3);
    history[1][2] = 99;
    pv[0][0] = m(1, 2, 3);
    max_history = 99;
    reset_ordering_tables();
    EXPECT_TRUE(is_no_move(killer1[5]));
    EXPECT_TRUE(is_no_move(killer2[5]));
    EXPECT_TRUE(is_no_move(mate_killer[5]));
    EXPECT_EQ(history[1][2], 0);
    EXPECT_TRUE(is_no_move(pv[0][0]));
    EXPECT_EQ(max_history, 0);
}

}  // namespace
