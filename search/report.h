// What the root search finds and how it is told: its lines, best first, and
// the hooks through which a protocol driver says them in its own words (the
// search itself prints nothing). The root search and the weakened levels
// (search/strength) both fill the lines and report them here.
#pragma once

#include "board/killers.h"
#include "board/position.h"

// Lines the root search finds and reports (SearchLimits::multi_pv, brought
// into 1 .. MAX_MULTI_PV): the best move, or with k lines the k best moves,
// each with its own variation. A root with fewer moves to search than k
// gives one line per move.
constexpr int MAX_MULTI_PV = 64;

// One line of the root: its variation (the whole row as the pass left it, so
// that the next iteration can follow it), the score of its first move and
// the iteration and bound of that score.
struct RootLine {
    int depth;    // the iteration that found it
    int score;
    int bound;    // HASH_EXACT, or HASH_LOWER for a pass that failed high after an earlier move raised alpha
    int length;   // moves of the variation, pv[0 .. length - 1]
    Move pv[MAX_PLY];
};

// The main thread's lines, best first: after each iteration (and after a stop
// the lines known then) and after root_search has returned, until the next
// search starts. root_lines[0] is the variation of the move returned.
extern RootLine root_lines[MAX_MULTI_PV];
extern int root_line_count;

// How many moves of a variation, from its start, follow one another legally
// from the current position (the root, between passes) while the game goes
// on: up to an absent move, and up to the move that draws by threefold
// repetition (the game's history counted) or by the fifty-move rule, or that
// mates or stalemates. A variation can carry moves of another line past a
// node the search left before it reset its own (a repetition): they are not
// the engine's, and a GUI or match runner that replays the variation refuses
// them.
int playable_variation_length(const Move *moves, int length);

// The moves of a root line a report shows: at the root as far as they make a
// game (playable_variation_length), elsewhere (no position to play them from)
// all.
int shown_variation_length(const RootLine &line);

// A mate the search found as it stands, and a win or loss the bitbases know as
// the mate score of the same distance: the tables' plies to mate count as the
// search's. Other scores as they are.
int as_mate_score(int score);

// What the root search tells the interface, in the protocol's own words. A
// driver puts its own here; until one does, the search says nothing.
struct SearchReport {
    // before the search, in its mode (THINK, PONDER or ANALYZE)
    void (*search_started)(int mode);
    // the book's move, which the search then returns without searching
    void (*book_move_found)(const Move &move);
    // a line found, number 1 the best. With one line this comes after every
    // pass that found a variation; with more, every line after each
    // iteration, in order. May set stop_request to end the search there.
    void (*line_found)(int number, const RootLine &line);
    // the main thread starts on the number-th move of a pass (counted over
    // the lines of the iteration)
    void (*root_move_started)(int iteration, const Move &move, int number);
};
extern const SearchReport SILENT_REPORT;
extern const SearchReport *search_report;
