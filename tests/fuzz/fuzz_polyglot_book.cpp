// Polyglot books of arbitrary bytes: the reader takes whole entries only, and
// every candidate it calls legal is a legal move. The probe is followed from
// one of a few positions for as long as the book answers.
#include <cstdio>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/position.h"
#include "board/variant.h"
#include "book/polyglot.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

constexpr int MOST_BOOK_PLIES = 40;

struct Start {
    const char *variant;
    const char *fen;
};

// the first byte picks where the probe starts
const Start STARTS[] = {
    {"normal", START_POSITION},
    {"normal", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"normal", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"},
    {"fischerandom", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9"},
    {"normal", "8/P6k/8/8/8/8/6Kp/8 w - - 0 1"},
};
constexpr int START_COUNT = sizeof STARTS / sizeof STARTS[0];

uint64_t draw_state;
// A linear congruential step whose unsigned overflow wraps modulo 2^64. The state is seeded from
// the input's first byte, so the same input draws the same numbers again.
uint64_t next_draw() { return draw_state = draw_state * 6364136223846793005ULL + 1442695040888963407ULL; }

}  // namespace

int fuzz_polyglot_book(const uint8_t *data, size_t size) {
    fuzz_init();
    if (size < 1) return 0;
    const Start &start = STARTS[data[0] % START_COUNT];
    free_polyglot_book(polyglot_book);
    const int outcome = polyglot_book_from_bytes(data + 1, size - 1, polyglot_book);
    // Integer division drops a partial entry: with 16-byte entries, 40 book bytes round down to
    // 32.
    const size_t whole = (size - 1) / POLYGLOT_ENTRY_BYTES * POLYGLOT_ENTRY_BYTES;
    if (outcome != POLYGLOT_LOADED) {
        fuzz_check(polyglot_book.count == 0, "a refused book is empty");
        return 0;
    }
    // Since whole must also equal the bytes given, a book with a trailing partial entry may not
    // load at all: 40 bytes would fail here even if two entries were read.
    fuzz_check(size_t(polyglot_book.count) * POLYGLOT_ENTRY_BYTES == whole && whole == size - 1,
               "every entry read, and only whole entries");
    // Neighbours are compared from index 1, so a book of one entry has no pair to check. Equal
    // keys pass, as one position can have several moves.
    for (long i = 1; i < polyglot_book.count; i++)
        fuzz_check(polyglot_book.entries[i - 1].key <= polyglot_book.entries[i].key, "entries in key order");

    set_variant_name(start.variant);
    fuzz_check(setup_position(start.fen) == 1, "start position");
    draw_state = data[0];
    polyglot_random = next_draw;
    ply = 0;
    for (int i = 0; i < MOST_BOOK_PLIES; i++) {
        PolyglotCandidate list[MAX_POLYGLOT_CANDIDATES];
        const int count = polyglot_candidates(polyglot_book, list);
        fuzz_check(count >= 0 && count <= MAX_POLYGLOT_CANDIDATES, "candidate count in range");
        // Each legal candidate is taken back at once, so the next one, and the probe below, meet
        // the position the list was made for.
        for (int c = 0; c < count; c++) {
            if (!list[c].legal) continue;
            fuzz_check(make_move(list[c].move) == 1, "a candidate called legal is legal");
            unmake_move();
        }
        Move move;
        if (!probe_polyglot_book(&move, false)) break;
        // This move stays on the board, so the next pass looks up the position after it.
        fuzz_check(make_move(move) == 1, "the book move is legal");
    }
    fuzz_check(board_is_consistent(), "consistent after the book moves");
    free_polyglot_book(polyglot_book);
    return 0;
}
