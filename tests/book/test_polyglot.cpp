// Polyglot books: the key, the move field, the choice, reading files (good and
// bad) and Debian's book (package gnuchess-book).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "board/position.h"
#include "board/variant.h"
#include "book/book.h"
#include "book/polyglot.h"
#include "frontend/config.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"
#include "tests/helpers/skip.h"
#include "tests/helpers/polyglot.h"

namespace {

const char *const DEBIAN_BOOK = "/usr/share/games/gnuchess/book.bin";
constexpr long DEBIAN_BOOK_ENTRIES = 180358;

void use_variant(const char *name) { set_variant_name(name); }

struct VariantGuard {
    explicit VariantGuard(const char *name) { use_variant(name); }
    ~VariantGuard() { use_variant("normal"); }
};

struct RawEntry {
    uint64_t key;
    uint16_t move;
    uint16_t weight;
};

std::string book_bytes(const std::vector<RawEntry> &entries) {
    std::string out;
    for (const RawEntry &e : entries) out += polyglot_entry(e.key, e.move, e.weight);
    return out;
}

int load_bytes(const std::string &bytes, PolyglotBook &book) {
    return polyglot_book_from_bytes((const unsigned char *)bytes.data(), bytes.size(), book);
}

int legal_move_count() {
    Move list[MAX_MOVES];
    int count = generate_moves(list), legal = 0;
    for (int i = 0; i < count; i++)
        if (try_move(list[i])) legal++;
    return legal;
}

// The keys of the book format's own test positions.
TEST(PolyglotKey, TestPositionsOfTheFormat) {
    struct Case {
        const char *fen;
        uint64_t key;
    };
    const Case CASES[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cull},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ull},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ull},
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ull},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ull},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ull},
        {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00fdd303c946bdd9ull},
        {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637ull},
        {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560ull},
    };
    for (const Case &c : CASES) {
        setup_or_fail(c.fen);
        EXPECT_EQ(polyglot_key(), c.key) << c.fen;
    }
}

// En passant enters the key when a pawn of the side to move stands beside
// the pawn that made the double step, even when taking would be illegal, and
// never without such a pawn.
TEST(PolyglotKey, EnPassantOnlyBesideAPawnOfTheMover) {
    struct Case {
        const char *with_ep;
        const char *without_ep;
        int file;   // -1: the en-passant file does not count
    };
    const Case CASES[] = {
        // 1.d4 with a black pawn on e4: it counts
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "4k3/8/8/8/3Pp3/8/8/4K3 b - - 0 1", 3},
        // taking would leave both pawns' rank open to the rook on h4: still counts
        {"8/8/8/8/k2Pp2R/8/8/4K3 b - d3 0 1", "8/8/8/8/k2Pp2R/8/8/4K3 b - - 0 1", 3},
        // a white pawn beside it, but Black is to move: does not count
        {"4k3/8/8/8/2PP4/8/8/4K3 b - d3 0 1", "4k3/8/8/8/2PP4/8/8/4K3 b - - 0 1", -1},
        // on the edge: a black pawn on b5 beside a5
        {"4k3/8/8/pP6/8/8/8/4K3 w - a6 0 1", "4k3/8/8/pP6/8/8/8/4K3 w - - 0 1", 0},
        {"4k3/8/8/Pp6/8/8/8/4K3 w - b6 0 1", "4k3/8/8/Pp6/8/8/8/4K3 w - - 0 1", 1},
        {"4k3/8/8/6pP/8/8/8/4K3 w - g6 0 1", "4k3/8/8/6pP/8/8/8/4K3 w - - 0 1", 6},
        {"4k3/8/8/7p/8/8/8/4K3 w - h6 0 1", "4k3/8/8/7p/8/8/8/4K3 w - - 0 1", -1},
    };
    for (const Case &c : CASES) {
        setup_or_fail(c.without_ep);
        uint64_t plain = polyglot_key();
        setup_or_fail(c.with_ep);
        uint64_t expected = c.file < 0 ? plain : plain ^ POLYGLOT_RANDOM[POLYGLOT_EP_KEYS + c.file];
        EXPECT_EQ(polyglot_key(), expected) << c.with_ep;
    }
}

// The same keys when the positions arise by playing the moves, so that the
// key follows what make_move leaves behind (the en-passant square above all).
TEST(PolyglotKey, FollowsPlayedMoves) {
    struct Step {
        const char *move;
        uint64_t key;
    };
    const Step LINE[] = {{"e2e4", 0x823c9b50fd114196ull}, {"d7d5", 0x0756b94461c50fb0ull},
                         {"e4e5", 0x662fafb965db29d4ull}, {"f7f5", 0x22a48b5a8e47ff78ull},
                         {"e1e2", 0x652a607ca3f242c1ull}, {"e8f7", 0x00fdd303c946bdd9ull}};
    setup_or_fail(START_POSITION);
    for (const Step &s : LINE) {
        Move m;
        ASSERT_EQ(polyglot_move(polyglot_code_of(s.move), &m), 1) << s.move;
        ASSERT_EQ(make_move(m), 1);
        EXPECT_EQ(polyglot_key(), s.key) << "after " << s.move;
    }
}

// The move field in the engine's terms: "" where no legal move fits.
TEST(PolyglotMove, DecodesIntoLegalMoves) {
    struct Case {
        const char *variant;
        const char *fen;
        const char *field;    // as coordinates, with a promotion letter
        const char *engine;   // the engine's move text, "" for none
    };
    const Case CASES[] = {
        {"normal", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e2e4"},
        {"normal", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "g1f3"},
        {"normal", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e5", ""},
        {"normal", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e7e5", ""},   // not White's
        {"normal", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e4e5", ""},   // empty square
        {"normal", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "a1a1", ""},   // the null field
        {"normal", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4q", ""},  // no promotion there
        // castling: the king onto its own rook
        {"normal", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", "e1g1"},
        {"normal", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1a1", "e1c1"},
        {"normal", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8h8", "e8g8"},
        {"normal", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8a8", "e8c8"},
        {"normal", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "e1h1", ""},       // right lost
        {"normal", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", ""},      // not this book's castling
        {"normal", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1q", ""},
        {"normal", "r3k2r/8/8/8/8/3n4/8/R3K2R w KQkq - 0 1", "e1h1", ""},    // in check
        {"normal", "r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", "e1h1", ""},     // path blocked
        // promotions, and a pawn on the last rank must promote
        {"normal", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", "a7a8q"},
        {"normal", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", "a7a8n"},
        {"normal", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8r", "a7b8r"},
        {"normal", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8b", "a7b8b"},
        {"normal", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", ""},
        {"normal", "4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1q", "a2a1q"},
        // en passant
        {"normal", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6", "e5f6"},
        {"normal", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5d6", ""},
        // a pinned piece may not move
        {"normal", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", ""},
        // Chess960: the king goes to g or c, the rook beside it
        {"fischerandom", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 0 9", "g1h1", ""},  // f1 taken
        {"fischerandom", "1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", "g1h1", "g1g1"},   // the king stays
        {"fischerandom", "4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", "e1g1", "e1g1"},
        {"fischerandom", "4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", "e1b1", "e1c1"},
        {"fischerandom", "1r2k1r1/8/8/8/8/8/8/4K3 b gb - 0 1", "e8b8", "e8c8"},
        {"fischerandom", "1r2k1r1/8/8/8/8/8/8/4K3 b gb - 0 1", "e8g8", "e8g8"},
        {"fischerandom", "4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", "e1f1", "e1f1"},
        {"fischerandom", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "e1g1", ""},   // g1 attacked
        {"fischerandom", "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "b1a1", "b1c1"},
        {"fischerandom", "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "b1c1", "b1c1"},   // an ordinary king step
        // no castling at all in this variant
        {"nocastle", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "e1h1", ""},
    };
    for (const Case &c : CASES) {
        VariantGuard variant(c.variant);
        setup_or_fail(c.fen);
        Move m = no_move;
        int found = polyglot_move(polyglot_code_of(c.field), &m);
        EXPECT_EQ(found ? move_text_of(m) : "", c.engine) << c.variant << " " << c.fen << " " << c.field;
        if (found) {
            EXPECT_TRUE(is_legal_now(m)) << c.field;
            // castling exactly when the king goes onto its own rook
            int target = square_from_text(c.field + 2);
            bool onto_rook = piece[target] == ROOK && colour[target] == side;
            EXPECT_EQ(m.type == MOVE_CASTLE, onto_rook) << c.fen << " " << c.field;
        }
    }
}

// Every one of the 65536 move fields: those that decode give each legal move
// exactly once, and nothing else; the fields with bit 15 or a promotion code
// above 4 give nothing.
TEST(PolyglotMove, EveryFieldOnceEveryLegalMove) {
    struct Case {
        const char *variant;
        const char *fen;
    };
    const Case CASES[] = {
        {"normal", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"normal", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
        {"normal", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
        {"normal", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"},
        {"normal", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"},
        {"fischerandom", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 0 9"},
        {"fischerandom", "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1"},
        {"fischerandom", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 b GBgb - 0 1"},
    };
    for (const Case &c : CASES) {
        VariantGuard variant(c.variant);
        setup_or_fail(c.fen);
        std::vector<std::string> seen;
        for (int code = 0; code < 65536; code++) {
            Move m;
            if (!polyglot_move((uint16_t)code, &m)) continue;
            EXPECT_EQ(code & 0x8000, 0);
            EXPECT_LE(code >> 12 & 7, 4);
            ASSERT_TRUE(is_legal_now(m)) << c.fen << " field " << code;
            std::string text = move_text_of(m) + (m.type == MOVE_CASTLE ? "c" : "");
            for (const std::string &s : seen) EXPECT_NE(s, text) << c.fen << ": two fields for " << text;
            seen.push_back(text);
        }
        EXPECT_EQ((int)seen.size(), legal_move_count()) << c.variant << " " << c.fen;
    }
}

PolyglotCandidate candidate(int weight, int legal) {
    PolyglotCandidate c = {};
    c.weight = weight;
    c.legal = legal;
    return c;
}

// Weights 3, 0, 1 and an illegal 5: draws 0..2 take the first, 3 the third;
// the illegal and the weightless are never chosen.
TEST(PolyglotChoice, WeightedAndHeaviest) {
    const PolyglotCandidate list[4] = {candidate(3, 1), candidate(0, 1), candidate(1, 1), candidate(5, 0)};
    const int WEIGHTED[4] = {0, 0, 0, 2};
    for (uint64_t draw = 0; draw < 8; draw++)
        EXPECT_EQ(choose_polyglot_candidate(list, 4, false, draw), WEIGHTED[draw % 4]) << draw;
    EXPECT_EQ(choose_polyglot_candidate(list, 4, true, 0), 0);

    const PolyglotCandidate ties[3] = {candidate(2, 1), candidate(7, 1), candidate(7, 1)};
    EXPECT_EQ(choose_polyglot_candidate(ties, 3, true, 123), 1);   // the first of equals

    const PolyglotCandidate nothing[3] = {candidate(0, 1), candidate(9, 0), candidate(0, 0)};
    EXPECT_EQ(choose_polyglot_candidate(nothing, 3, false, 5), -1);
    EXPECT_EQ(choose_polyglot_candidate(nothing, 3, true, 5), -1);
    EXPECT_EQ(choose_polyglot_candidate(nothing, 0, false, 5), -1);
}

// Many draws over the start position of a small book: the shares follow the
// weights, and an entry of weight 0 or an illegal one never comes.
TEST(PolyglotChoice, SharesFollowWeights) {
    setup_or_fail(START_POSITION);
    uint64_t key = polyglot_key();
    PolyglotBook book = {};
    ASSERT_EQ(load_bytes(book_bytes({{key, polyglot_code_of("e2e4"), 3}, {key, polyglot_code_of("d2d4"), 1},
                                     {key, polyglot_code_of("e1h1"), 50}, {key, polyglot_code_of("c2c4"), 0}}),
                         book),
              POLYGLOT_LOADED);
    PolyglotCandidate list[MAX_POLYGLOT_CANDIDATES];
    int count = polyglot_candidates(book, list);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(list[2].legal, 0);
    int hits[4] = {};
    for (uint64_t draw = 0; draw < 4000; draw++) hits[choose_polyglot_candidate(list, count, false, draw)]++;
    EXPECT_EQ(hits[0], 3000);
    EXPECT_EQ(hits[1], 1000);
    EXPECT_EQ(hits[2] + hits[3], 0);
    free_polyglot_book(book);
}

// Buffers that are no book, and one out of order.
TEST(PolyglotRead, BuffersOfEveryShape) {
    PolyglotBook book = {};
    EXPECT_EQ(polyglot_book_from_bytes(nullptr, 0, book), POLYGLOT_EMPTY);
    EXPECT_EQ(book.entries, nullptr);
    std::string one = book_bytes({{1, polyglot_code_of("e2e4"), 1}});
    for (size_t size : {1, 15, 17, 31, 33}) {
        std::string bytes = (one + one + one).substr(0, size);
        EXPECT_EQ(load_bytes(bytes, book), POLYGLOT_BAD_SIZE) << size;
        EXPECT_EQ(book.entries, nullptr);
        EXPECT_EQ(book.count, 0);
    }

    // out of order: sorted, each position's entries in the order of the file
    std::string unsorted = book_bytes({{9, 100, 1}, {3, 200, 2}, {9, 101, 3}, {3, 201, 4}, {5, 300, 5}});
    ASSERT_EQ(load_bytes(unsorted, book), POLYGLOT_LOADED);
    EXPECT_TRUE(book.sorted_on_load);
    ASSERT_EQ(book.count, 5);
    const uint64_t KEYS[5] = {3, 3, 5, 9, 9};
    const int MOVES[5] = {200, 201, 300, 100, 101};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(book.entries[i].key, KEYS[i]);
        EXPECT_EQ(book.entries[i].move, MOVES[i]);
    }
    long entries = 0;
    EXPECT_EQ(polyglot_first_entry(book, 9, entries), 3);
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(polyglot_first_entry(book, 4, entries), 2);
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(polyglot_first_entry(book, 10, entries), 5);
    EXPECT_EQ(entries, 0);

    // the fields, highest byte first
    std::string big = book_bytes({{0x0102030405060708ull, 0x090A, 0x0B0C}});
    big[12] = 0x0D, big[13] = 0x0E, big[14] = 0x0F, big[15] = 0x10;
    ASSERT_EQ(load_bytes(big, book), POLYGLOT_LOADED);
    EXPECT_FALSE(book.sorted_on_load);
    EXPECT_EQ(book.entries[0].key, 0x0102030405060708ull);
    EXPECT_EQ(book.entries[0].move, 0x090A);
    EXPECT_EQ(book.entries[0].weight, 0x0B0C);
    EXPECT_EQ(book.entries[0].learn, 0x0D0E0F10u);
    free_polyglot_book(book);
}

// Files: missing, a directory, a pipe, empty, truncated, too large.
TEST(PolyglotRead, FilesThatAreNoBook) {
    std::string dir = make_temp_dir();
    PolyglotBook book = {};
    EXPECT_EQ(read_polyglot_file((dir + "/none.bin").c_str(), book), POLYGLOT_CANNOT_OPEN);
    EXPECT_EQ(read_polyglot_file(nullptr, book), POLYGLOT_CANNOT_OPEN);
    EXPECT_EQ(read_polyglot_file(dir.c_str(), book), POLYGLOT_NOT_A_FILE);
    std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(read_polyglot_file(fifo.c_str(), book), POLYGLOT_NOT_A_FILE);   // and does not wait for a writer
    write_file(dir + "/empty.bin", "");
    EXPECT_EQ(read_polyglot_file((dir + "/empty.bin").c_str(), book), POLYGLOT_EMPTY);
    std::string two = book_bytes({{1, polyglot_code_of("e2e4"), 1}, {2, polyglot_code_of("d2d4"), 1}});
    write_file(dir + "/cut.bin", two.substr(0, 27));
    EXPECT_EQ(read_polyglot_file((dir + "/cut.bin").c_str(), book), POLYGLOT_BAD_SIZE);
    // a sparse file just over the limit costs no disk space
    std::string huge = dir + "/huge.bin";
    write_file(huge, "");
    ASSERT_EQ(truncate(huge.c_str(), MAX_POLYGLOT_FILE_BYTES + POLYGLOT_ENTRY_BYTES), 0);
    EXPECT_EQ(read_polyglot_file(huge.c_str(), book), POLYGLOT_TOO_LARGE);
    EXPECT_EQ(book.entries, nullptr);
    write_file(dir + "/two.bin", two);
    ASSERT_EQ(read_polyglot_file((dir + "/two.bin").c_str(), book), POLYGLOT_LOADED);
    EXPECT_EQ(book.count, 2);
    free_polyglot_book(book);
    for (const char *f : {"fifo", "empty.bin", "cut.bin", "huge.bin", "two.bin"}) unlink((dir + "/" + f).c_str());
    rmdir(dir.c_str());
}

// The one line the engine prints for a book, and silence without a name.
TEST(PolyglotRead, LoadLine) {
    std::string dir = make_temp_dir();
    std::string good = dir + "/good.bin", cut = dir + "/cut.bin", shuffled = dir + "/shuffled.bin";
    write_file(good, book_bytes({{1, 1, 1}, {2, 2, 2}}));
    write_file(cut, book_bytes({{1, 1, 1}}).substr(0, 10));
    write_file(shuffled, book_bytes({{2, 2, 2}, {1, 1, 1}}));
    struct Case {
        std::string name;
        std::string line;
    };
    const Case CASES[] = {
        {"", ""},
        {good, "Polyglot book " + good + " loaded: 2 entries.\n"},
        {shuffled, "Polyglot book " + shuffled + " loaded: 2 entries (sorted here: the file has them out of order).\n"},
        {cut, "Polyglot book " + cut +
                  " is not a whole number of 16-byte entries (truncated, or not a Polyglot book): playing without "
                  "it.\n"},
        {dir, "Polyglot book " + dir + " is not a regular file: playing without it.\n"},
        {dir + "/none.bin", "Polyglot book " + dir + "/none.bin cannot be opened: playing without it.\n"},
    };
    for (const Case &c : CASES) {
        testing::internal::CaptureStdout();
        load_polyglot_book(c.name.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    }
    free_polyglot_book(polyglot_book);
    for (const std::string &f : {good, cut, shuffled}) unlink(f.c_str());
    rmdir(dir.c_str());
}

// A book of random move fields for a position, the legal moves' fields among
// them, weights at random: the probe plays only legal moves, whatever the
// book holds, and says so in its one line.
TEST(PolyglotProbe, RandomFieldsPlayOnlyLegalMoves) {
    setup_or_fail("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1");
    uint64_t key = polyglot_key();
    std::mt19937 generator(14);
    std::vector<RawEntry> entries;
    for (int code = 0; code < 65536; code++) {
        Move m;
        bool legal = polyglot_move((uint16_t)code, &m);
        if (legal || generator() % 512 == 0) entries.push_back({key, (uint16_t)code, (uint16_t)(generator() % 4)});
    }
    ASSERT_LE((int)entries.size(), MAX_POLYGLOT_CANDIDATES);
    ASSERT_EQ(load_bytes(book_bytes(entries), polyglot_book), POLYGLOT_LOADED);
    uint64_t (*saved)() = polyglot_random;
    polyglot_random = [] { return (uint64_t)rand(); };
    int played = 0;
    for (int i = 0; i < 200; i++) {
        Move m = no_move;
        testing::internal::CaptureStdout();
        int found = probe_own_books(&m);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");   // the root search tells the driver
        if (!found) continue;
        EXPECT_TRUE(is_legal_now(m)) << move_text_of(m);
        played++;
    }
    EXPECT_EQ(played, 200);   // some legal move has a weight
    polyglot_random = saved;
    free_polyglot_book(polyglot_book);
}

class DebianBook : public testing::Test {
protected:
    static void SetUpTestSuite() {
        engine_init();
        loaded = read_polyglot_file(DEBIAN_BOOK, book) == POLYGLOT_LOADED;
    }
    static void TearDownTestSuite() { free_polyglot_book(book); }
    void SetUp() override {
        if (!loaded) SKIP_WITHOUT_PACKAGE(DEBIAN_BOOK << " is not installed (scripts/install-deps.sh, package gnuchess-book)");
    }
    void TearDown() override { use_variant("normal"); }
    static PolyglotBook book;
    static bool loaded;
};
PolyglotBook DebianBook::book;
bool DebianBook::loaded;

TEST_F(DebianBook, StartPosition) {
    EXPECT_EQ(book.count, DEBIAN_BOOK_ENTRIES);
    EXPECT_FALSE(book.sorted_on_load);
    setup_or_fail(START_POSITION);
    PolyglotCandidate list[MAX_POLYGLOT_CANDIDATES];
    int count = polyglot_candidates(book, list);
    const char *const MOVES[] = {"e2e4", "d2d4", "g1f3", "c2c4", "g2g3", "b2b3", "f2f4",
                                 "b1c3", "b2b4", "e2e3", "d2d3", "g2g4", "a2a3"};
    const int WEIGHTS[] = {12135, 11257, 3745, 3294, 243, 38, 35, 16, 16, 7, 5, 4, 2};
    ASSERT_EQ(count, 13);
    for (int i = 0; i < count; i++) {
        EXPECT_TRUE(list[i].legal);
        EXPECT_EQ(move_text_of(list[i].move), MOVES[i]);
        EXPECT_EQ(list[i].weight, WEIGHTS[i]);
    }
    EXPECT_EQ(choose_polyglot_candidate(list, count, true, 0), 0);
}

// Positions further in: the heaviest reply, and a move the book has (its
// castling entries come out as castling).
TEST_F(DebianBook, KnownReplies) {
    struct Case {
        const char *fen;
        const char *heaviest;
        const char *also;
        int also_type;
    };
    const Case CASES[] = {
        {"rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2", "g1f3", "b1c3", MOVE_NORMAL},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", "d2d3", "e1g1", MOVE_CASTLE},
    };
    for (const Case &c : CASES) {
        setup_or_fail(c.fen);
        PolyglotCandidate list[MAX_POLYGLOT_CANDIDATES];
        int count = polyglot_candidates(book, list);
        int best = choose_polyglot_candidate(list, count, true, 0);
        ASSERT_GE(best, 0) << c.fen;
        EXPECT_EQ(move_text_of(list[best].move), c.heaviest) << c.fen;
        bool found = false;
        for (int i = 0; i < count; i++)
            if (list[i].legal && move_text_of(list[i].move) == c.also && list[i].move.type == c.also_type) found = true;
        EXPECT_TRUE(found) << c.fen << " " << c.also;
    }
}

// Random walks through the book from the start: every move the book gives is
// legal, and the walk leaves the book at some point.
TEST_F(DebianBook, RandomWalksPlayOnlyLegalMoves) {
    std::mt19937_64 generator(20261222);
    long probes = 0, book_plies = 0, illegal_entries = 0;
    const int WALKS = 300;
    for (int walk = 0; walk < WALKS; walk++) {
        setup_or_fail(START_POSITION);
        for (int ply_in_game = 0; ply_in_game < MAX_MOVES; ply_in_game++) {
            PolyglotCandidate list[MAX_POLYGLOT_CANDIDATES];
            int count = polyglot_candidates(book, list);
            for (int i = 0; i < count; i++) illegal_entries += !list[i].legal;
            int choice = choose_polyglot_candidate(list, count, walk % 2 == 1, generator());
            probes++;
            if (choice < 0) break;
            ASSERT_TRUE(is_legal_now(list[choice].move));
            ASSERT_EQ(make_move(list[choice].move), 1);
            book_plies++;
        }
    }
    EXPECT_EQ(illegal_entries, 0);
    EXPECT_GT(book_plies, WALKS * 8);   // a large book keeps a game in it for a while
    EXPECT_LT(probes, WALKS * MAX_MOVES);
}

// Chess960 starts (the standard one among them) and random games in them:
// the book either knows the position and gives a legal move, or is silent.
TEST_F(DebianBook, Chess960WalksAreSilentOrLegal) {
    VariantGuard variant("fischerandom");
    std::mt19937 generator(960);
    int known = 0, silent = 0;
    for (int start = 0; start < 960; start += 7) {
        // the start array numbered the usual way: bishops, queen, knights, then R K R
        std::string rank(8, ' ');
        int n = start;
        rank[2 * (n % 4) + 1] = 'B', n /= 4;
        rank[2 * (n % 4)] = 'B', n /= 4;
        auto place = [&rank](char piece, int nth) {
            for (int f = 0; f < 8; f++)
                if (rank[f] == ' ' && nth-- == 0) {
                    rank[f] = piece;
                    return;
                }
        };
        place('Q', n % 6), n /= 6;
        const int KNIGHTS[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
        place('N', KNIGHTS[n][1]);
        place('N', KNIGHTS[n][0]);
        place('R', 0), place('K', 0), place('R', 0);
        std::string lower = rank;
        for (char &c : lower) c = (char)tolower(c);
        std::string fen = lower + "/pppppppp/8/8/8/8/PPPPPPPP/" + rank + " w KQkq - 0 1";
        setup_or_fail(fen.c_str());
        for (int moves = 0; moves < 16; moves++) {
            PolyglotCandidate list[MAX_POLYGLOT_CANDIDATES];
            int count = polyglot_candidates(book, list);
            int choice = choose_polyglot_candidate(list, count, false, generator());
            if (choice >= 0) {
                ASSERT_TRUE(is_legal_now(list[choice].move)) << fen;
                known++;
            } else {
                silent++;
            }
            Move all[MAX_MOVES];
            int generated = generate_moves(all), tries = 0;
            while (tries++ < 4 * generated && !make_move(all[generator() % generated])) {
            }
            if (tries > 4 * generated) break;
        }
    }
    EXPECT_GT(silent, 0);
    EXPECT_GT(known, 0);   // the standard array (518) is among the starts
}

}  // namespace
