// Setting up a position from FEN and writing it back (board/fen): what each
// field gives the position, the texts refused with the position kept, and the
// keys of the position set up. A new game (frontend/game) on top of a setup
// is what forgets the game before.
#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/position.h"
#include "board/variant.h"
#include "book/probe.h"
#include "frontend/config.h"
#include "frontend/game.h"
#include "frontend/game_end.h"
#include "tests/helpers/engine.h"

namespace {

constexpr const char *KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

TEST(KeyTables, DrawnFromTheFixedSeedInOrder) {
    engine_init();
    // The first key is the first two draws of the generator: s[54] += s[23], then s[53] += s[22].
    uint64_t high = uint32_t(2393861397u + 1961600170u);
    uint64_t low = uint32_t(384606609u + 832845075u);
    EXPECT_EQ(zobrist_piece[0][0][0], (high << 32) | low);
    // The tables are filled the same way every time.
    uint64_t first_castle = zobrist_castle[0];
    fill_key_tables();
    EXPECT_EQ(zobrist_castle[0], first_castle);
}

TEST(Position, StartPositionFacts) {
    setup_or_fail(START_POSITION);
    EXPECT_EQ(white_piece_material, 3220);
    EXPECT_EQ(black_piece_material, 3220);
    EXPECT_EQ(white_pawn_material, 800);
    EXPECT_EQ(black_pawn_material, 800);
    EXPECT_EQ(castle_rights, 15);
    EXPECT_EQ(white_qrook_sq, 56);
    EXPECT_EQ(white_krook_sq, 63);
    EXPECT_EQ(black_qrook_sq, 0);
    EXPECT_EQ(black_krook_sq, 7);
    EXPECT_EQ(ep_square, -1);
    EXPECT_EQ(side, WHITE);
    EXPECT_EQ(white_king_sq, 60);
    EXPECT_EQ(black_king_sq, 4);
    EXPECT_EQ(computer_side, EMPTY);
    EXPECT_EQ(history_count, 0);
    EXPECT_EQ(fifty_count, 0);
    EXPECT_TRUE(board_is_consistent());
    EXPECT_EQ(castle_mask[60], 12);
    EXPECT_EQ(castle_mask[4], 3);
    EXPECT_EQ(castle_mask[56], 13);
    EXPECT_EQ(castle_mask[63], 14);
    EXPECT_EQ(castle_mask[0], 7);
    EXPECT_EQ(castle_mask[7], 11);
    EXPECT_EQ(distance[56][7], 7);
    EXPECT_EQ(distance[60][52], 1);
}

TEST(Position, KeyFormula) {
    setup_or_fail("4k3/8/8/8/8/8/8/4K3w--");
    uint64_t expected = zobrist_piece[WHITE][KING][60] ^ zobrist_piece[BLACK][KING][4] ^ zobrist_side[WHITE] ^
                        zobrist_castle[0];
    EXPECT_EQ(hash_key, expected);   // no rights still includes zobrist_castle[0]; no e.p. key
}

TEST(Position, SameKeyFromCompactAndBlankSeparatedText) {
    setup_or_fail(START_POSITION);
    uint64_t compact = hash_key;
    setup_or_fail("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(hash_key, compact);
    setup_or_fail("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w QkKqK -");   // order and repeats do not matter
    EXPECT_EQ(hash_key, compact);
}

// The halfmove clock of a full FEN is the fifty-move count the game goes on
// from; the compact form has none, and a clock that is no number counts as none.
TEST(Position, HalfmoveClockIsTheFiftyMoveCount) {
    const struct {
        const char *fen;
        int fifty;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 97 80", 97},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - -", 0},
        {"4k3/8/8/8/8/8/8/R3K3w--", 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - - x 1", 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - - -5 1", 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 123456789012 1", 9999},   // held at a bound, never overflowed
    };
    for (const auto &c : cases) {
        setup_or_fail(c.fen);
        EXPECT_EQ(fifty_count, c.fifty) << c.fen;
        EXPECT_EQ(history_count, 0) << c.fen;
    }
}

TEST(Position, SideToMoveChangesKeyBySideKeys) {
    setup_or_fail("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2RwKQkq-");
    uint64_t white_key = hash_key;
    setup_or_fail("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2RbKQkq-");
    EXPECT_EQ(white_key ^ hash_key, zobrist_side[WHITE] ^ zobrist_side[BLACK]);
}

struct CastlingCase {
    const char *variant;
    const char *text;
    int rights;
    int ep;
    int rooks[4];   // white q, white k, black q, black k
};

void PrintTo(const CastlingCase &c, std::ostream *os) { *os << c.variant << ' ' << c.text; }

class CastlingNotation : public ::testing::TestWithParam<CastlingCase> {};

// Every GUI setting reads the same: xboard writes rook files whatever the
// engine was told, and KQkq always mean the outermost rooks.
TEST_P(CastlingNotation, RightsRookSquaresAndEnPassant) {
    const CastlingCase &c = GetParam();
    for (const char *interface : {"arena", "winboard", "chessgui"}) {
        snprintf(gui, sizeof gui, "%s", interface);
        set_variant_name(c.variant);
        setup_or_fail(c.text);
        EXPECT_EQ(castle_rights, c.rights) << interface;
        EXPECT_EQ(ep_square, c.ep) << interface;
        EXPECT_EQ(white_qrook_sq, c.rooks[0]) << interface;
        EXPECT_EQ(white_krook_sq, c.rooks[1]) << interface;
        EXPECT_EQ(black_qrook_sq, c.rooks[2]) << interface;
        EXPECT_EQ(black_krook_sq, c.rooks[3]) << interface;
        EXPECT_TRUE(board_is_consistent());
    }
    snprintf(gui, sizeof gui, "arena");
    set_variant(VARIANT_NORMAL);
}

const CastlingCase CASTLING_CASES[] = {
    // ordinary chess
    {"normal", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRw--", 0, -1, {56, 63, 0, 7}},
    {"normal", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNRbKQkqe3", 15, 44, {56, 63, 0, 7}},
    {"normal", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNRb-e3", 0, 44, {56, 63, 0, 7}},
    // an en-passant square that makes no sense is dropped
    {"normal", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRbKQkqe3", 15, -1, {56, 63, 0, 7}},
    {"normal", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNRwKQkqe3", 15, -1, {56, 63, 0, 7}},
    // rights whose king or rook is missing are dropped
    {"normal", "rnbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQBKNRwKQkq-", 8, -1, {56, 63, 0, 7}},
    // rook-file letters (Shredder-FEN) read in every variant: H and A are the corner rooks here,
    // another file names no right of ordinary chess
    {"normal", "r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", 15, -1, {56, 63, 0, 7}},
    {"normal", "r3k2r/8/8/8/8/8/8/R3K2R w Ah - 0 1", 6, -1, {56, 63, 0, 7}},
    {"normal", "1r2k2r/8/8/8/8/8/8/1R2K2R w HBhb - 0 1", 5, -1, {56, 63, 0, 7}},
    {"nocastle", "r3k2r/pp1ppppp/8/2pP4/8/8/PPP1PPPP/R3K2R w HAha c6 0 1", 15, 18, {56, 63, 0, 7}},
    // Chess960, rook-file letters (Shredder-FEN) and the outermost rook for KQkq (X-FEN)
    {"fischerandom", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwHAha-", 15, -1, {56, 63, 0, 7}},
    {"fischerandom", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-", 15, -1, {56, 63, 0, 7}},
    {"fischerandom", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKRwHFhf-", 15, -1, {61, 63, 5, 7}},
    {"fischerandom", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKRwKQkq-", 15, -1, {61, 63, 5, 7}},
    {"fischerandom", "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBBwCAca-", 15, -1, {56, 58, 0, 2}},
    // a letter on the king's own file adds nothing; a lone rook on the wrong rank is no castling rook
    {"fischerandom", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwEe-", 0, -1, {56, 63, 0, 7}},
    {"fischerandom", "4k3/8/8/8/8/R7/8/4K3wKQ-", 0, -1, {56, 63, 0, 7}},
    // the en-passant field right after rook-file letters
    {"fischerandom", "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNRbHAhae3", 15, 44, {56, 63, 0, 7}},
    // nocastle reads rights as ordinary chess does (make refuses castling there)
    {"nocastle", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-", 15, -1, {56, 63, 0, 7}},
};

INSTANTIATE_TEST_SUITE_P(Setup, CastlingNotation, ::testing::ValuesIn(CASTLING_CASES));

TEST(Position, RookSquaresNeverCarryOverFromAnEarlierPosition) {
    set_variant(VARIANT_FISCHERANDOM);
    setup_or_fail("bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKRwHFhf-");
    EXPECT_EQ(white_qrook_sq, 61);
    setup_or_fail("4k3/8/8/8/8/8/8/R3K3wQ-");
    EXPECT_EQ(castle_rights, 2);
    EXPECT_EQ(white_qrook_sq, 56);
    EXPECT_EQ(white_krook_sq, 63);   // not the f1 of the earlier game
    EXPECT_EQ(castle_mask[61], 15);
    EXPECT_EQ(castle_mask[60], 12);
    set_variant(VARIANT_NORMAL);
}

TEST(Position, KingOnACastlingCornerKeepsItsOwnMask) {
    set_variant(VARIANT_FISCHERANDOM);
    setup_or_fail("1r4kr/8/8/8/8/8/8/R6Kw-");   // White king on h1, its default king-side rook square
    EXPECT_EQ(castle_mask[63] & 3, 0);           // a king move clears both White rights
    set_variant(VARIANT_NORMAL);
}

// The tables belong to the game, not to the position: setting up the position
// that stands already keeps them (a UCI position command that goes on with
// the same game), and a new game on it clears them all the same.
TEST(Position, ANewGameOnTheSamePositionStillClearsBothTables) {
    setup_or_fail(START_POSITION);
    poison_tables_for_test();
    ASSERT_EQ(setup_position(START_POSITION), 1);
    EXPECT_FALSE(tables_are_zero_for_test());
    ASSERT_EQ(set_up_new_game(START_POSITION), 1);
    EXPECT_TRUE(tables_are_zero_for_test());
}

// Setting up a position touches the position only; a new game forgets the
// game before, and a refused text starts none.
TEST(Position, OnlyANewGameForgetsTheGameBefore) {
    auto dirty = [] {
        poison_tables_for_test();
        computer_side = WHITE;
        book_miss_count = 3;
        game_over = 1;
    };
    setup_or_fail(START_POSITION);
    dirty();
    ASSERT_EQ(setup_position(KIWIPETE), 1);
    EXPECT_FALSE(tables_are_zero_for_test());
    EXPECT_EQ(computer_side, WHITE);
    EXPECT_EQ(book_miss_count, 3);
    EXPECT_EQ(game_over, 1);

    EXPECT_EQ(set_up_new_game("8/8/8/8/8/8/8/8w"), 0);
    EXPECT_FALSE(tables_are_zero_for_test());
    EXPECT_EQ(game_over, 1);

    ASSERT_EQ(set_up_new_game(START_POSITION), 1);
    EXPECT_TRUE(tables_are_zero_for_test());
    EXPECT_EQ(computer_side, EMPTY);
    EXPECT_EQ(book_miss_count, 0);
    EXPECT_EQ(game_over, 0);
}

const char *const MALFORMED[] = {
    "",
    "rnbqkbnr/pppppppp/8/8",                                    // ends before h1
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN",               // one square short
    "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNRw",             // no valid run
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR8w",            // a run after h1: a ninth square
    "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNRw",             // unknown letter
    "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRw",             // no black king
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNRw",             // two white kings
    "rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNRw",            // nine white pawns
    "rnbqkbnP/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNRw",             // pawn on the last rank
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNp",              // pawn on the first rank (and no white king)
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN2w",             // a run past h1
    "4k3/8/8/8/8/8/4R3/4K3b",                                   // fine
    "4k3/8/8/8/8/8/4R3/4K3w",                                   // Black is in check with White to move
    "kK6/8/8/8/8/8/8/8w",                                       // kings side by side
    "rnbqkbnr/pppp/pppp/8/8/8/8/PPPPPPPP/RNBQKBNRw",            // short rank
    "k7/8/8/8/8/8/8/K7/8 w - - 0 1",                            // a ninth rank
    "k7/8/8/8/8/8/8/K7/ w - - 0 1",                             // a ninth rank, empty
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1", // a ninth square on the last rank
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRb w KQkq - 0 1", // a ninth square that looks like a side
    // the side to move is w or b, nothing else and never missing
    "4k3/8/8/8/8/8/8/4K2R x - - 0 1",
    "4k3/8/8/8/8/8/8/4K2R W - - 0 1",
    "4k3/8/8/8/8/8/8/4K2R 1 - - 0 1",
    "4k3/8/8/8/8/8/8/4K2R",
    "4k3/8/8/8/8/8/8/4K2R ",
    "4k3/8/8/8/8/8/8/4K2R  - - 0 1",
    "4k3/8/8/8/8/8/8/4K2R white K - 0 1",
    // fields that are not what they seem
    "4k3/8/8/8/8/8/8/4K2R w KX - 0 1",
    "4k3/8/8/8/8/8/8/4K2R w K -x 0 1",
};

TEST(Position, MalformedTextsAreRefusedAndThePositionKept) {
    setup_or_fail(KIWIPETE);
    uint64_t key = hash_key;
    int rights = castle_rights;
    for (const char *text : MALFORMED) {
        int result = setup_position(text);
        std::string t = text;
        bool acceptable = t == "4k3/8/8/8/8/8/4R3/4K3b";
        if (acceptable) {
            EXPECT_EQ(result, 1) << text;
            setup_or_fail(KIWIPETE);
            continue;
        }
        EXPECT_EQ(result, 0) << text;
        EXPECT_EQ(hash_key, key) << text;
        EXPECT_EQ(castle_rights, rights) << text;
        EXPECT_TRUE(board_is_consistent()) << text;
    }
}

TEST(Position, FenRoundTrip) {
    setup_or_fail(KIWIPETE);
    char fen[128];
    position_to_fen(fen, sizeof fen);
    EXPECT_STREQ(fen, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
}

}  // namespace
