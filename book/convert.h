// Turning a Polyglot book into a Rebel book: the Polyglot book's moves from
// the initial position, as a tree the Rebel book writer stores.
#pragma once

#include "book/polyglot.h"

struct ConversionCount {
    int positions;    // positions whose moves went into the tree
    int moves;        // moves taken
    int promotions;   // moves left out: the Rebel format cannot hold a promotion
};

// Fills the Rebel book tree (book/write.h) with the moves of `book` for the
// first `plies` half-moves from the initial position of ordinary chess:
// every legal move of weight `min_weight` or more (at least 1), counted as
// that many games, so that the heavier moves come first among their siblings.
// A position reached again by another order of moves is not expanded a second
// time: the Rebel probe finds a position's moves in any line that holds it.
// Leaves the current position at the initial one.
ConversionCount polyglot_to_rebel_tree(const PolyglotBook &book, int plies, int min_weight);
