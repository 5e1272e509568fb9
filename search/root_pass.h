// What the two root searches share, the full engine's (search/root) and the
// weakened levels' (search/strength): the start of a pass over the root
// moves, one root move searched, the root's lines written from the
// principal variation and back, their order, and the closer watch of the
// clock.
#pragma once

#include "board/position.h"
#include "search/report.h"

// A capped clock, a node limit, input awaited, a weakened level: the clock is
// polled this often (nodes), so that the search ends within a millisecond or
// two of when it must.
constexpr int POLL_ON_THE_CLOCK = 1024;

// Polls the clock at least every POLL_ON_THE_CLOCK nodes from now on.
void watch_clock_closely();

// A pass of the given iteration begins: its number is the iteration in
// progress, and row 0 of the principal variation is empty until a move
// raises alpha. Returns the pass's depth (eighths of a ply).
int start_root_pass(int iteration);

// The score of root move m, which the caller has just made, for the root's
// side, searched with window (alpha, beta) at the pass's depth as the
// number-th move of the pass; m counts as a node, is extended when the root
// (root_in_check) is in check, and is taken back.
int search_made_root_move(const Move &m, int alpha, int beta, int depth, bool root_in_check, int number);

// The line that row 0 of the principal variation holds after a pass of the
// iteration, with the score and bound found.
void line_from_row_zero(RootLine &line, int iteration, int score, int bound);

// Row 0 of the principal variation as the line: after the search the hint
// and the expected reply are read from it.
void row_zero_from_line(const RootLine &line);

// Better scores first; of equal scores the one that came first (the lists
// are short, and mostly in order from the last iteration already).
template <class Scored>
void sort_by_score(Scored *items, int count) {
    for (int i = 1; i < count; i++) {
        const Scored item = items[i];
        int j = i;
        for (; j > 0 && items[j - 1].score < item.score; j--) items[j] = items[j - 1];
        items[j] = item;
    }
}
