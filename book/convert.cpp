/*
 * Walks a book depth first over the one shared position. The candidates of the position on the
 * board become children of the current tree node, then each move is made, the position it reaches
 * is walked and the move is taken back, so node and board must stay in step.
 */
#include "book/convert.h"

#include <unordered_set>

#include "board/fen.h"
#include "board/makemove.h"
#include "book/write.h"

namespace {

struct Walk {
    const PolyglotBook *book;
    int min_weight;
    std::unordered_set<uint64_t> expanded;   // Polyglot keys of the positions already walked
    ConversionCount count;
};

void walk_position(Walk &w, int node, int plies_left) {
    w.count.positions++;
    PolyglotCandidate list[MAX_POLYGLOT_CANDIDATES];
    int n = polyglot_candidates(*w.book, list);
    for (int i = 0; i < n; i++) {
        const PolyglotCandidate &c = list[i];
        if (!c.legal || c.weight < w.min_weight) continue;
        if (is_promotion(c.move.type)) {
            w.count.promotions++;
            continue;
        }
        int child = book_tree_add_move(node, c.move, c.weight, 0);
        w.count.moves++;
        if (plies_left <= 1 || !make_move(c.move)) continue;
        // The insert succeeds once per key, so a transposition still gets its own move in the tree
        // but no children.
        if (w.expanded.insert(polyglot_key()).second) walk_position(w, child, plies_left - 1);
        unmake_move();
    }
}

}  // namespace

ConversionCount polyglot_to_rebel_tree(const PolyglotBook &book, int plies, int min_weight) {
    Walk w;
    w.book = &book;
    w.min_weight = min_weight < 1 ? 1 : min_weight;   // a move of weight 0 is never played
    w.count = ConversionCount{0, 0, 0};
    book_tree_clear();
    setup_position(START_POSITION);
    w.expanded.insert(polyglot_key());
    // Node 0 is the parent of the first moves; with plies 1 they are stored and none is made.
    if (plies >= 1) walk_position(w, 0, plies);
    return w.count;
}
