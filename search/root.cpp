#include "search/root.h"

#include <cstring>

#include "bitbases/egbb.h"
#include "bitbases/syzygy.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/root_pass.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/tt.h"

// the limits of the running search, while root_search runs, and the side to
// move at its root (the clock that is its own)
static const SearchLimits *running_limits;
static int root_side;

// A helper finds its lines as the main thread does, for itself alone (each
// helper's own, for one search; nobody reads them afterwards).
static thread_local RootLine helper_lines[MAX_MULTI_PV];
static thread_local int helper_line_count;

constexpr int POLL_ENDGAME = 1024;            // a root in the endgame phase polls the clock more often
constexpr int POLL_MIDGAME = 65536;
constexpr int POLL_HELPER = 1024;             // a helper hears within about a millisecond that the search ended
constexpr int ASPIRATION_WINDOW = 100;
constexpr int ASPIRATION_WIDENING = 200;
constexpr int TIME_CHECKS_FROM = 6;           // iterations that always complete
constexpr int LINES_EACH_AFTER_MS = 3000;     // past this, several lines are shown as each is found

// When the root is in the Syzygy tables: the moves that keep the best result
// they know (of the moves the GUI named, if it named some), which the search
// looks at alone, and that result, which its lines show where they have no
// mate to show. table_result is SYZYGY_NO_RESULT otherwise.
static SearchLimits table_limits;
static int table_result = SYZYGY_NO_RESULT;

static const SearchLimits &keep_table_moves(const SearchLimits &limits) {
    table_result = SYZYGY_NO_RESULT;
    Move kept[MAX_MOVES];
    int result;
    const int count = syzygy_root_moves(kept, result);
    if (count == 0) return limits;
    table_limits = limits;
    table_limits.search_moves_count = 0;
    for (int i = 0; i < count; i++) {
        bool named = limits.search_moves_count <= 0;
        for (int j = 0; j < limits.search_moves_count && !named; j++) named = same_move(limits.search_moves[j], kept[i]);
        if (named) table_limits.search_moves[table_limits.search_moves_count++] = kept[i];
    }
    if (table_limits.search_moves_count == 0) return limits;   // the GUI's moves stand, whatever they lead to
    table_result = result;
    return table_limits;
}

// A line as the interface is told it: with the root in the tables, their
// result in place of a score that is no mate.
static void tell_line(int number, const RootLine &line) {
    const int s = line.score;
    if (table_result == SYZYGY_NO_RESULT || s >= MATE_BOUND || s <= -MATE_BOUND || is_bitbase_score(s)) {
        search_report->line_found(number, line);
        return;
    }
    RootLine shown = line;
    shown.score = syzygy_score(table_result, 1);
    search_report->line_found(number, shown);
}

static bool root_move_allowed(const Move &m) {
    const SearchLimits *l = running_limits;
    if (!l || l->search_moves_count <= 0) return true;
    for (int i = 0; i < l->search_moves_count; i++)
        if (same_move(l->search_moves[i], m)) return true;
    return false;
}

// The legal root moves the search may play (all, or those the GUI named);
// the first one is kept as the move of last resort.
static int count_allowed_root_moves(Move &first) {
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    int legal = 0;
    first = no_move;
    for (int i = 0; i < count; i++) {
        if (!root_move_allowed(list[i]) || !try_move(list[i])) continue;
        if (legal == 0) first = list[i];
        legal++;
    }
    return legal;
}

// What every searching thread resets before its first pass.
static void set_up_thread(int poll) {
    total_material = both_sides_material();
    poll_interval = poll;
    ply = 0;
    node_count = 0;
    sel_depth = 0;
    reset_ordering_tables();
    root_white_piece_material = white_piece_material;
    root_black_piece_material = black_piece_material;
    root_white_pawn_material = white_pawn_material;
    root_black_pawn_material = black_pawn_material;
}

void set_up_search(const SearchLimits &limits) {
    search_mode = limits.mode;
    time_checks_on = 0;
    stop_request = 0;
    root_side = side;
    start_search_clock(limits, root_side);
    bitbase_hits.store(0, std::memory_order_relaxed);
    int poll = both_sides_material() <= ENDGAME_MATERIAL_CEILING ? POLL_ENDGAME : POLL_MIDGAME;
    // A capped clock and a node limit are watched closely, and so is the input
    // that ends a ponder search or an analysis: the opponent's move, or a
    // stop, then costs the engine's clock no more than a millisecond or two.
    const bool on_input = search_mode != THINK && input_stops_search;
    if ((search_mode == THINK && clock_cap_ms >= 0) || node_limit > 0 || node_rate > 0 || on_input)
        poll = POLL_ON_THE_CLOCK;
    set_up_thread(poll);
}

// Whether m is the first move of one of the lines already found.
static bool taken_by(const Move &m, const RootLine *lines, int count) {
    for (int i = 0; i < count; i++)
        if (same_move(lines[i].pv[0], m)) return true;
    return false;
}

// One pass over the root moves at the given iteration with window (a_lo, a_hi);
// returns the best score found (a_lo when no move raised alpha). The moves
// that begin the lines taken (the better lines of this iteration) are passed
// over, and a pass without the best move leaves no table entry for the root:
// its score is not the position's.
static int search_root(int iteration, int a_lo, int a_hi, const RootLine *taken, int taken_count,
                       bool main_thread) {
    const int depth = start_root_pass(iteration);
    follow_pv = 1;
    Move best_move = no_move;
    const bool in_check = king_in_check();
    const bool store = taken_count == 0;

    int flag, null_ok;
    Move hash_move;
    tt_probe(depth + history_count, a_hi, flag, hash_move, null_ok);

    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    boost_moves(count, list, hash_move);
    int alpha = a_lo, best = a_lo, hash_flag = HASH_UPPER, legal = 0;
    for (int i = 0; i < count; i++) {
        pick_move(i, count, list);
        const Move m = list[i];
        if (!root_move_allowed(m) || taken_by(m, taken, taken_count) || !make_move(m)) continue;
        legal++;
        if (main_thread) search_report->root_move_started(iteration, m, taken_count + legal);
        const int s = search_made_root_move(m, alpha, a_hi, depth, in_check, legal);
        if (stop_request) return best;
        if (s <= best) continue;
        note_alpha_raise(m, iteration);
        best_move = m;
        if (s >= a_hi) {
            // fail high: the variation is not changed by this move
            note_cut_off(m, s);
            if (store) tt_store(HASH_LOWER, depth + history_count, a_hi, m);
            return s;
        }
        update_pv(m);
        best = s;
        alpha = s;
        hash_flag = HASH_EXACT;
    }
    if (store) tt_store(hash_flag, depth + history_count, alpha, best_move);
    return best;
}

// Puts the line found at position `at` of an iteration's lines. Positions
// before it hold the better lines of this iteration, positions from it on the
// lines of the last iteration that none of those took, best first: the one
// with the same move makes room, else the worst of them when the list is
// full. So every move stands in one line only.
static void place_line(RootLine *lines, int &count, int wanted, int at, const RootLine &found) {
    int freed = -1;
    for (int p = at; p < count && freed < 0; p++)
        if (same_move(lines[p].pv[0], found.pv[0])) freed = p;
    if (freed < 0) freed = count < wanted ? count++ : count - 1;
    for (int p = freed; p > at; p--) lines[p] = lines[p - 1];
    lines[at] = found;
}

static void report_lines(const RootLine *lines, int count) {
    for (int i = 0; i < count; i++) tell_line(i + 1, lines[i]);
}

// Iterative deepening from first_iteration until last_iteration or a stop,
// finding `asked` lines (the MultiPV setting). Every
// iteration finds the lines one after the other, each a pass (repeated while
// it falls outside its aspiration window) over the moves the better lines
// left. Only the main thread prints and decides when a THINK search has seen
// enough; a helper searches on until the main thread ends the search.
static Move deepen(int first_iteration, int last_iteration, int root_moves, int asked, bool main_thread) {
    RootLine *lines = main_thread ? root_lines : helper_lines;
    int &line_count = main_thread ? root_line_count : helper_line_count;
    line_count = 0;
    int wanted = asked < 1 ? 1 : asked > MAX_MULTI_PV ? MAX_MULTI_PV : asked;
    if (wanted > root_moves) wanted = root_moves;
    Move result = no_move;
    if (last_iteration > MAX_ITERATION) last_iteration = MAX_ITERATION;
    int iteration = first_iteration;
    bool ended = false;
    while (iteration <= last_iteration && !ended) {
        int done = 0;   // lines of this iteration found
        while (done < wanted && !ended) {
            // each line's window is centred on its score of the last iteration
            int a_lo = -MATE_SCORE, a_hi = MATE_SCORE, fail_lows = 0, fail_highs = 0;
            if (done < line_count) {
                a_lo = lines[done].score - ASPIRATION_WINDOW;
                a_hi = lines[done].score + ASPIRATION_WINDOW;
            }
            // a later line follows its own variation of the last iteration
            if (wanted > 1) {
                if (done < line_count) row_zero_from_line(lines[done]);
                else memset(pv[0], 0, sizeof pv[0]);
            }
            for (;;) {
                const int best = search_root(iteration, a_lo, a_hi, lines, done, main_thread);
                const int bound = best >= a_hi ? HASH_LOWER : HASH_EXACT;
                if (done == 0) {
                    result = pv[0][0];
                    iteration_score[iteration] = best;
                }
                if (main_thread && wanted == 1 && pv_length[0] >= 1) {
                    RootLine found;
                    line_from_row_zero(found, iteration, best, bound);
                    tell_line(1, found);
                    if (best < a_hi && mate_limit_reached(as_mate_score(best))) stop_request = 1;
                }
                if (stop_request) {
                    // what the best line's pass found before the stop still counts
                    if (done == 0 && pv_length[0] >= 1) {
                        RootLine found;
                        line_from_row_zero(found, iteration, best, bound);
                        place_line(lines, line_count, wanted, 0, found);
                        done = 1;
                    }
                    while (ply > 0) unmake_move();
                    ended = true;
                    break;
                }
                // A clock cap reached between passes ends the search as well.
                if (main_thread && search_mode == THINK && clock_cap_reached()) {
                    ended = true;
                    break;
                }
                if (best <= a_lo) {
                    fail_lows++;
                    a_lo = fail_lows == 2 ? -MATE_SCORE : best - ASPIRATION_WIDENING;
                    continue;
                }
                if (best >= a_hi) {
                    fail_highs++;
                    a_hi = fail_highs == 2 ? MATE_SCORE : best + ASPIRATION_WIDENING;
                    continue;
                }
                RootLine found;
                line_from_row_zero(found, iteration, best, HASH_EXACT);
                // the move that raised alpha, even where its variation is lost
                if (found.length < 1) found.length = 1;
                place_line(lines, line_count, wanted, done, found);
                done++;
                // a long iteration shows its lines as they come, not only at its end
                if (main_thread && wanted > 1 && done < wanted && elapsed_ms() > LINES_EACH_AFTER_MS) {
                    sort_by_score(lines, done);
                    report_lines(lines, line_count);
                }
                break;
            }
        }
        if (wanted > 1) {
            // the lines of this iteration in order, then those of the last one left over
            sort_by_score(lines, done);
            if (line_count > 0) result = lines[0].pv[0];
            if (!ended) iteration_score[iteration] = lines[0].score;
            if (main_thread && line_count > 0) {
                report_lines(lines, line_count);
                if (!ended && mate_limit_reached(as_mate_score(lines[0].score))) break;
            }
        }
        if (ended) break;

        const int s = iteration_score[iteration];
        if (main_thread && iteration >= TIME_CHECKS_FROM && search_mode == THINK && !whole_budget) {
            time_checks_on = 1;
            if (root_moves == 1) break;
            if (elapsed_ms() > half_budget && s + SCORE_DROP_ALLOWED >= iteration_score[iteration - 1]) break;
        }
        iteration++;
    }
    // Row 0 is what the hint and the expected reply are read from: the best line's.
    if (wanted > 1 && line_count > 0) row_zero_from_line(lines[0]);
    return result;
}

// What a helper starts from, as the main thread set it up before it woke
// them: the helpers copy these values and read nothing else of the search's
// limits, which a ponderhit rewrites while they run.
struct HelperStart {
    PositionCopy root;
    int root_moves;
    int last_iteration;
    int multi_pv;
};
static HelperStart helper_start;

// A helper's share of the search: the same root from its own copy. Every
// second helper starts a ply deeper, so that the threads do not all walk the
// same tree in step and the shallow passes are not all repeated.
static void helper_search() {
    set_position(helper_start.root);
    stop_request = 0;
    set_up_thread(POLL_HELPER);
    deepen(1 + (thread_index & 1), helper_start.last_iteration, helper_start.root_moves, helper_start.multi_pv,
           false);
}

Move root_search(const SearchLimits &limits) {
    // the tables' hits count from the ranking of the root moves on
    syzygy_hits.store(0, std::memory_order_relaxed);
    running_limits = &keep_table_moves(limits);
    search_mode = limits.mode;
    // Without a legal move there is nothing to search for and nothing to say.
    Move last_resort;
    const int root_moves = count_allowed_root_moves(last_resort);
    if (root_moves == 0) {
        running_limits = nullptr;
        return no_move;
    }

    root_line_count = 0;
    search_report->search_started(search_mode);
    // The book answers a game's move; several lines are only ever asked for
    // to be seen (an analysis pane with a timed search), and a book move has one.
    if (search_mode == THINK && limits.search_moves_count <= 0 && limits.mate == NO_LIMIT && !limits.analysis &&
        limits.multi_pv <= 1) {
        Move book_move;
        if (probe_own_books(&book_move)) {
            search_report->book_move_found(book_move);
            // row 0 holds the variation of the move returned: the book expects no reply
            pv[0][0] = book_move;
            pv[0][1] = no_move;
            pv_length[0] = 1;
            running_limits = nullptr;
            return book_move;
        }
    }

    set_up_search(*running_limits);
    // A search stopped before any root move was searched to the end leaves
    // no variation: nothing from an earlier search may stand in for one.
    pv[0][0] = no_move;
    // A weakened level plays its own shallow search, on the main thread only;
    // an analysis, a hunt for a mate and a search of chosen moves always get
    // the full engine.
    const bool full_strength = search_mode == ANALYZE || limits.analysis || limits.search_moves_count > 0 ||
                               limits.mate != NO_LIMIT;
    const int elo = full_strength ? 0 : playing_elo();
    Move result;
    if (elo > 0) {
        result = search_at_strength(elo);
    } else {
        if (search_thread_count() > 1) {
            copy_position(helper_start.root);
            helper_start.root_moves = root_moves;
            helper_start.last_iteration = max_depth;
            helper_start.multi_pv = limits.multi_pv;
            start_helpers(helper_search);
        }
        result = deepen(1, max_depth, root_moves, limits.multi_pv, true);
        stop_helpers();
    }
    // A move to play must always come back, whatever stopped the search.
    if (search_mode == THINK && is_no_move(result)) result = last_resort;
    running_limits = nullptr;
    return result;
}

void ponder_hit() {
    if (!running_limits) return;
    search_mode = THINK;
    SearchLimits on_the_clock = *running_limits;
    on_the_clock.mode = THINK;
    // the poll that hears the ponderhit may be at any node of the tree: the
    // clock is the root side's, not that of the side to move there
    start_search_clock(on_the_clock, root_side);
    if (clock_cap_ms >= 0) watch_clock_closely();
    // as if the search had started now: the clock is watched once six
    // iterations are complete
    time_checks_on = iteration_depth > TIME_CHECKS_FROM ? 1 : 0;
}
