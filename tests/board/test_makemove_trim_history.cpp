// A history longer than its records: what the driver drops, and what it keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "tests/helpers/engine.h"

namespace {

void play(const char *text) { ASSERT_TRUE(play_coordinates(text)) << text; }

std::string fen_now() {
    char fen[128];
    position_to_fen(fen, sizeof fen);
    return fen;
}

const char *const SHUFFLE[] = {"b1c3", "b8c6", "c3b1", "c6b8"};
const char *const START = "rn2k2r/pppppppp/8/8/8/8/PPPPPPPP/RN2K2R w KQkq - 0 1";

// Knights out and back until the history is nearly full, then a pawn move,
// both sides castling and two knight moves: the records before the pawn move
// can be dropped, the five after it are kept and still take the moves back.
TEST(History, TrimKeepsWhatFollowsTheLastIrreversibleMove) {
    setup_or_fail(START);
    const int shuffles = GAME_HISTORY_SIZE - HISTORY_SEARCH_ROOM;   // a multiple of four
    for (int i = 0; i < shuffles; i++) play(SHUFFLE[i % 4]);
    EXPECT_EQ(trim_history(), 0);   // room enough still
    const std::string before_pawn = fen_now();
    const char *tail[] = {"a2a3", "e8g8", "e1g1", "b8c6", "b1c3"};
    std::vector<std::string> positions;
    for (const char *m : tail) {
        positions.push_back(fen_now());
        play(m);
    }
    const int count = history_count;
    std::vector<uint64_t> kept_keys;
    for (int i = count - fifty_count; i < count; i++) kept_keys.push_back(game_history[i].hash_key);

    const int dropped = trim_history();
    EXPECT_EQ(dropped % 2, 0);
    EXPECT_EQ(history_count, count - dropped);
    EXPECT_GE(history_count, fifty_count);
    EXPECT_LE(history_count, GAME_HISTORY_SIZE / 2);
    ASSERT_TRUE(board_is_consistent());
    for (size_t i = 0; i < kept_keys.size(); i++)
        EXPECT_EQ(game_history[history_count - kept_keys.size() + i].hash_key, kept_keys[i]) << i;

    // every move after the pawn move is taken back as it was made, castling too
    for (int i = int(positions.size()) - 1; i >= 0 && history_count > 0; i--) {
        unmake_move();
        if (i > 0) {
            EXPECT_EQ(fen_now(), positions[size_t(i)]) << i;
        }
        ASSERT_TRUE(board_is_consistent());
    }
}

// With no irreversible move for longer than half the history, half is kept.
TEST(History, TrimKeepsHalfWhenNothingWasIrreversible) {
    setup_or_fail(START);
    for (int i = 0; i < GAME_HISTORY_SIZE - HISTORY_SEARCH_ROOM + 2; i++) play(SHUFFLE[i % 4]);
    const int dropped = trim_history();
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(history_count, GAME_HISTORY_SIZE / 2);
    EXPECT_TRUE(board_is_consistent());
    play(SHUFFLE[(GAME_HISTORY_SIZE - HISTORY_SEARCH_ROOM + 2) % 4]);
    EXPECT_TRUE(board_is_consistent());
}

}  // namespace
