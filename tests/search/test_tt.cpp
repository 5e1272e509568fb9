#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "bitbases/scores.h"
#include "board/base/large_table.h"
#include "board/position.h"
#include "search/tt.h"
#include "tests/helpers/engine.h"

namespace {

constexpr Move MOVE_A = {52, 36, MOVE_DOUBLE, 0};
constexpr Move MOVE_B = {62, 45, MOVE_NORMAL, 7};

HashEntry &slot() { return hash_table[hash_key % hash_entries]; }

// The tables find a key's entry by multiplications: it must be the remainder
// itself for every key and every table size, the sizes of all hash and cache
// settings, the smallest and largest divisors and some primes among them.
TEST(TableIndex, IsTheRemainderOfEveryKey) {
    std::vector<uint32_t> divisors = {1, 2, 3, 7, 10, 641, 65521, 1u << 31, 4294967291u, 4294967295u};
    for (int mb : {1, 2, 3, 4, 32, 100, 1000, 4095})
        for (size_t entry : {size_t(16), size_t(40), size_t(64)}) divisors.push_back(table_entries(mb, entry));
    std::mt19937_64 rng(77);
    for (uint32_t d : divisors) {
        const TableModulo m = table_modulo(d);
        std::vector<uint64_t> keys = {0, 1, d - 1ull, d, d + 1ull, uint64_t(d) * d, ~0ull, ~0ull - d, 1ull << 63};
        for (int i = 0; i < 20000; i++) keys.push_back(rng());
        for (uint64_t k : keys) ASSERT_EQ(table_index(k, m), k % d) << k << " % " << d;
    }
}

// A large table comes zeroed and aligned to the large pages whatever its
// size, and every byte of it is the table's own: written whole, given back
// with its size, a second one made in its place is zero again.
TEST(LargeTable, ComesZeroedAndAlignedToLargePages) {
    constexpr size_t LARGE_PAGE = size_t(LARGE_PAGE_MB) * BYTES_PER_MEGABYTE;
    for (size_t bytes : {size_t(1), size_t(40) * 1000 + 8, LARGE_PAGE, 3 * LARGE_PAGE + 1}) {
        for (int round = 0; round < 2; round++) {
            auto *table = static_cast<unsigned char *>(new_large_table(bytes));
            ASSERT_NE(table, nullptr) << bytes;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(table) % LARGE_PAGE, 0u) << bytes;
            for (size_t i = 0; i < bytes; i += 4093) ASSERT_EQ(table[i], 0) << bytes << " at " << i;
            ASSERT_EQ(table[bytes - 1], 0) << bytes;
            memset(table, 0x5A, bytes);
            free_large_table(table, bytes);
        }
    }
    EXPECT_EQ(new_large_table(0), nullptr);
}

struct Probe {
    int score, flag, null_ok;
    Move move;
};

Probe probe(int depth, int beta) {
    Probe p;
    p.score = tt_probe(depth, beta, p.flag, p.move, p.null_ok);
    return p;
}

void fresh_table() {
    engine_init();
    memset(hash_table, 0, size_t(hash_entries) * sizeof(HashEntry));
    ply = 0;
    null_depth = 0;
    hash_key = 0x123456789abcdefull;
}

bool same_move(const Move &a, const Move &b) {
    return a.from == b.from && a.to == b.to && a.type == b.type && a.score == b.score;
}

TEST(TranspositionTable, DepthPreferredReplacementTiesReplace) {
    fresh_table();
    tt_store(HASH_EXACT, 40, 17, MOVE_A);
    tt_store(HASH_LOWER, 40, 25, MOVE_B);   // same depth: replaces
    EXPECT_EQ(slot().score, 25);
    EXPECT_EQ(slot().flag, HASH_LOWER);
    EXPECT_TRUE(same_move(slot().move, MOVE_B));

    tt_store(HASH_EXACT, 39, 99, MOVE_A);   // shallower: ignored
    EXPECT_EQ(slot().score, 25);

    // Another position on the same index cannot push out a deeper entry...
    uint64_t own = hash_key;
    hash_key = own + hash_entries;
    tt_store(HASH_EXACT, 16, -3, MOVE_A);
    EXPECT_EQ(slot().key, own);
    // ...but takes the index with a depth at least as large.
    tt_store(HASH_UPPER, 41, -3, MOVE_A);
    EXPECT_EQ(slot().key, own + hash_entries);
    hash_key = own;
    EXPECT_EQ(probe(0, 0).flag, HASH_NONE);   // the old position is gone
}

TEST(TranspositionTable, LaterInTheGameWinsAtEqualSearchDepth) {
    fresh_table();
    // Callers add history_count to the depth: the same 3-ply result stored ten
    // moves later replaces the older one, and the older cannot replace it back.
    tt_store(HASH_EXACT, 24 + 10, 5, MOVE_A);
    tt_store(HASH_EXACT, 24 + 20, 6, MOVE_B);
    tt_store(HASH_EXACT, 24 + 10, 7, MOVE_A);
    EXPECT_EQ(slot().score, 6);
}

TEST(TranspositionTable, ProbeTooShallowStillDeliversTheMove) {
    fresh_table();
    tt_store(HASH_EXACT, 32, 40, MOVE_B);
    Probe p = probe(33, 100);
    EXPECT_EQ(p.score, MATE_SCORE);
    EXPECT_EQ(p.flag, HASH_NONE);
    EXPECT_TRUE(same_move(p.move, MOVE_B));

    p = probe(32, 100);
    EXPECT_EQ(p.score, 40);
    EXPECT_EQ(p.flag, HASH_EXACT);

    hash_key ^= 1;   // another position: nothing at all
    p = probe(0, 100);
    EXPECT_EQ(p.score, MATE_SCORE);
    EXPECT_EQ(p.flag, HASH_NONE);
    EXPECT_TRUE(is_no_move(p.move));
    EXPECT_EQ(p.null_ok, 1);
}

TEST(TranspositionTable, MateAndBitbaseScoresAreKeptRelativeToTheNode) {
    struct Case {
        int score, store_ply, stored, probe_ply, probed;
    } cases[] = {
        {MATE_SCORE - 5, 3, MATE_SCORE - 2, 1, MATE_SCORE - 3},
        {-(MATE_SCORE - 5), 3, -(MATE_SCORE - 2), 1, -(MATE_SCORE - 3)},
        {MATE_BOUND, 2, MATE_BOUND + 2, 2, MATE_BOUND},
        // a bitbase win or loss counts its plies the same way, and only in its own
        // range: it never moves into the mate range or out of its own
        {BITBASE_WIN_SCORE - 5, 3, BITBASE_WIN_SCORE - 2, 1, BITBASE_WIN_SCORE - 3},
        {-(BITBASE_WIN_SCORE - 5), 3, -(BITBASE_WIN_SCORE - 2), 1, -(BITBASE_WIN_SCORE - 3)},
        {BITBASE_WIN_SCORE - 40, 40, BITBASE_WIN_SCORE, 62, BITBASE_WIN_SCORE - 62},
        {BITBASE_WIN_BOUND, 2, BITBASE_WIN_BOUND + 2, 2, BITBASE_WIN_BOUND},
        {MATE_BOUND - 1, 7, MATE_BOUND + 6, 1, MATE_BOUND + 5},   // a bound between the two: either way the same shift
        {BITBASE_WIN_BOUND - 1, 7, BITBASE_WIN_BOUND - 1, 1, BITBASE_WIN_BOUND - 1},       // an evaluation
        {-(BITBASE_WIN_BOUND - 1), 7, -(BITBASE_WIN_BOUND - 1), 1, -(BITBASE_WIN_BOUND - 1)},
        {0, 9, 0, 0, 0},
    };
    for (const Case &c : cases) {
        fresh_table();
        ply = c.store_ply;
        tt_store(HASH_EXACT, 8, c.score, MOVE_A);
        EXPECT_EQ(slot().score, c.stored) << c.score;
        ply = c.probe_ply;
        EXPECT_EQ(probe(8, 0).score, c.probed) << c.score;
    }
}

TEST(TranspositionTable, NullMoveAdviceFromDeepEnoughUpperBounds) {
    struct Case {
        int flag, score, depth, null_depth, beta, probe_depth, null_ok;
    } cases[] = {
        {HASH_UPPER, 10, 40, 40, 11, 0, 0},    // fails low below beta: a null move would too
        {HASH_UPPER, 10, 40, 41, 11, 0, 1},    // stored search shallower than the null-move search
        {HASH_UPPER, 11, 40, 0, 11, 0, 1},     // not below beta
        {HASH_LOWER, 10, 40, 0, 11, 0, 1},     // only upper bounds say so
        {HASH_UPPER, 10, 40, 0, 11, 80, 0},    // advice given even when the score is unusable
    };
    for (const Case &c : cases) {
        fresh_table();
        tt_store(c.flag, c.depth, c.score, MOVE_A);
        null_depth = c.null_depth;
        Probe p = probe(c.probe_depth, c.beta);
        EXPECT_EQ(p.null_ok, c.null_ok) << c.flag << " " << c.score << " " << c.null_depth;
    }
}

TEST(TranspositionTable, ZeroedEntryIsReplacedByAnyStore) {
    fresh_table();
    tt_store(HASH_UPPER, 0, -12, MOVE_A);
    EXPECT_EQ(slot().key, hash_key);
    EXPECT_EQ(probe(0, 0).score, -12);
    EXPECT_EQ(probe(0, 0).flag, HASH_UPPER);
}

}  // namespace
