// Setup text: whatever setup_position accepts must be a sound position, in
// which every generated move can be made and taken back and every position
// evaluated, and whose FEN reads back as the same position.
#include <cstdio>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/variant.h"
#include "eval/evaluate.h"
#include "search/tt.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

constexpr int WALK_DEPTH = 2;
const char *const VARIANTS[] = {"normal", "fischerandom", "nocastle"};
constexpr int VARIANT_COUNT = 3;

// Recurses on the one shared board, making, checking and undoing each move that make_move accepts.
// With WALK_DEPTH 2 it covers the moves and the replies to them; the deepest positions are
// evaluated, but their own moves are not generated.
void walk(int depth) {
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    fuzz_check(count >= 0 && count <= MAX_MOVES, "move count in range");
    const uint64_t key = hash_key;
    for (int i = 0; i < count; i++) {
        fuzz_check(list[i].from >= 0 && list[i].from < 64 && list[i].to >= 0 && list[i].to < 64, "move squares");
        // A refused move is not unmade: make_move must already have left the key as it was, so the
        // loop goes straight on.
        if (!make_move(list[i])) {
            fuzz_check(hash_key == key, "a refused move leaves the position");
            continue;
        }
        fuzz_check(board_is_consistent(), "consistent after make");
        evaluate(-MATE_SCORE, MATE_SCORE);
        // The deeper walk undoes its own moves, so the unmake below takes back this level's move.
        if (depth > 1) walk(depth - 1);
        unmake_move();
        fuzz_check(hash_key == key && board_is_consistent(), "unmake restores the position");
    }
}

}  // namespace

int fuzz_setup(const uint8_t *data, size_t size) {
    fuzz_init();
    if (size == 0) return 0;
    // The first byte modulo 3 picks the variant, so 4 gives fischerandom.
    set_variant_name(VARIANTS[data[0] % VARIANT_COUNT]);
    const std::string text = fuzz_text(data + 1, size - 1);
    if (!setup_position(text.c_str())) return 0;
    fuzz_check(board_is_consistent(), "consistent after setup");
    const uint64_t key = hash_key;
    ply = 0;
    evaluate(-MATE_SCORE, MATE_SCORE);
    walk(WALK_DEPTH);
    fuzz_check(hash_key == key && history_count == 0, "the walk comes back to the setup");
    char fen[128];
    position_to_fen(fen, sizeof fen);
    // Setting up the FEN replaces the board, so this check comes last; key still holds the hash of
    // the original setup.
    fuzz_check(setup_position(fen) == 1 && hash_key == key, "the FEN of a position sets up the same position");
    return 0;
}
