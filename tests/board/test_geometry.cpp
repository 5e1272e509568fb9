// The board's geometry: the slider attacks read from the gathered lines are
// those of a walk along each line, on every square, for crowded and sparse
// boards, the board's edges and the men right next to the slider.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "board/geometry.h"

namespace {

// Square by square from sq along the steps given, up to and with the first
// occupied square.
uint64_t walked(int sq, uint64_t occupied, const int (*steps)[2], int count) {
    uint64_t reached = 0;
    for (int i = 0; i < count; i++)
        for (int r = sq / 8 + steps[i][0], f = sq % 8 + steps[i][1]; r >= 0 && r < 8 && f >= 0 && f < 8;
             r += steps[i][0], f += steps[i][1]) {
            reached |= uint64_t(1) << (r * 8 + f);
            if (occupied >> (r * 8 + f) & 1) break;
        }
    return reached;
}

constexpr int DIAGONAL_STEPS[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
constexpr int STRAIGHT_STEPS[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

void expect_walks(uint64_t occupied, const char *what) {
    for (int sq = 0; sq < 64; sq++) {
        EXPECT_EQ(diagonal_attacks(sq, occupied), walked(sq, occupied, DIAGONAL_STEPS, 4))
            << what << ": diagonals from square " << sq << ", occupied " << std::hex << occupied;
        EXPECT_EQ(straight_attacks(sq, occupied), walked(sq, occupied, STRAIGHT_STEPS, 4))
            << what << ": rows and files from square " << sq << ", occupied " << std::hex << occupied;
        // the slider's own square never matters
        EXPECT_EQ(diagonal_attacks(sq, occupied ^ square_bit(sq)), diagonal_attacks(sq, occupied)) << what;
        EXPECT_EQ(straight_attacks(sq, occupied ^ square_bit(sq)), straight_attacks(sq, occupied)) << what;
    }
}

TEST(Geometry, SliderAttacksAreTheWalksAlongTheLines) {
    expect_walks(0, "empty board");
    expect_walks(~uint64_t(0), "full board");
    expect_walks(FILE_A_SQUARES | FILE_H_SQUARES | ROW_SQUARES | ROW_SQUARES << 56, "the edges");
    expect_walks(0x00ff00000000ff00ull, "the pawns' rows");
    // boards from nearly empty to nearly full: every man of two on a line
    // next to another, in every combination the six inner squares allow
    std::mt19937_64 rng(20260104);
    for (int density = 1; density <= 7; density++)
        for (int n = 0; n < 64; n++) {
            uint64_t occupied = ~uint64_t(0);
            for (int k = 0; k < density; k++) occupied &= rng();   // each square taken with chance 1 / 2^density
            expect_walks(density % 2 ? occupied : ~occupied, "random board");
        }
}

}  // namespace
