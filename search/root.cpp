#include "search/root.h"

#include <cinttypes>
#include <cstdio>

#include "bitbases/scores.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/tt.h"

// the limits of the running search, while root_search runs
static const SearchLimits *running_limits;

constexpr int ENDGAME_MATERIAL = 3034;        // at or below, the clock is polled more often
constexpr int POLL_ENDGAME = 1024;
constexpr int POLL_MIDGAME = 65536;
constexpr int POLL_ON_THE_CLOCK = 1024;       // a capped clock, a node limit, awaited input
constexpr int POLL_HELPER = 1024;             // a helper hears within about a millisecond that the search ended
constexpr int ASPIRATION_WINDOW = 100;
constexpr int ASPIRATION_WIDENING = 200;
constexpr int TIME_CHECKS_FROM = 6;           // iterations that always complete

static void print_move(const Move &m) {
    if (m.type == MOVE_CASTLE && variant_is("fischerandom")) {
        printf(m.to == G1 || m.to == G8 ? "O-O " : "O-O-O ");
        return;
    }
    const char from_file = char('a' + file_of(m.from)), to_file = char('a' + file_of(m.to));
    const int from_rank = 8 - row_of(m.from), to_rank = 8 - row_of(m.to);
    if (m.type >= MOVE_PROMO_Q && m.type <= MOVE_PROMO_N) {
        static const char PROMOTION_LETTER[4] = {'q', 'r', 'b', 'n'};
        printf("%c%d%c%d=%c ", from_file, from_rank, to_file, to_rank, PROMOTION_LETTER[m.type - MOVE_PROMO_Q]);
    } else {
        printf("%c%d%c%d ", from_file, from_rank, to_file, to_rank);
    }
}

// A score on the bitbases' scale is a mate the tables know at the end of the
// variation, not one the search has played out: the line says so, with the
// plies to mate counted from the root.
static void print_bitbase_result(int score) {
    if (!is_bitbase_score(score)) return;
    if (score > 0)
        printf("(bitbase win in %d plies) ", BITBASE_WIN_SCORE - score);
    else
        printf("(bitbase loss in %d plies) ", BITBASE_WIN_SCORE + score);
}

void print_thinking_line(int iteration, int score) {
    printf("%d %d %d %" PRId64 " ", iteration, score, elapsed_ms() / 10, total_node_count());
    for (int j = 0; j < pv_length[0]; j++) {
        if (is_no_move(pv[0][j])) break;
        print_move(pv[0][j]);
    }
    print_bitbase_result(score);
    printf("\n");
    fflush(stdout);
}

static void report_mode_line(int mode) {
    if (mode == THINK) printf("0 0 0 0 searching...\n");
    else if (mode == PONDER) printf("0 0 0 0 pondering...\n");
    else return;
    fflush(stdout);
}

static void report_thinking_line(int iteration, int score, int) { print_thinking_line(iteration, score); }

const SearchReport XBOARD_REPORT = {report_mode_line, report_thinking_line};
const SearchReport *search_report = &XBOARD_REPORT;

static bool root_move_allowed(const Move &m) {
    const SearchLimits *l = running_limits;
    if (!l || l->search_moves_count <= 0) return true;
    for (int i = 0; i < l->search_moves_count; i++)
        if (l->search_moves[i].from == m.from && l->search_moves[i].to == m.to && l->search_moves[i].type == m.type)
            return true;
    return false;
}

// The legal root moves; the first one is kept as the move of last resort.
static int count_legal_moves(Move &first) {
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    int legal = 0;
    first = no_move;
    for (int i = 0; i < count; i++) {
        if (!root_move_allowed(list[i]) || !make_move(list[i])) continue;
        unmake_move();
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
    start_search_clock(limits);
    int poll = both_sides_material() <= ENDGAME_MATERIAL ? POLL_ENDGAME : POLL_MIDGAME;
    // A capped clock and a node limit are watched closely, and so is the input
    // that ends a ponder search or an analysis: the opponent's move, or a
    // stop, then costs the engine's clock no more than a millisecond or two.
    const bool on_input = search_mode != THINK && input_stops_search;
    if ((search_mode == THINK && clock_cap_ms >= 0) || node_limit > 0 || node_rate > 0 || on_input)
        poll = POLL_ON_THE_CLOCK;
    set_up_thread(poll);
}

// One pass over the root moves at the given iteration with window (a_lo, a_hi);
// returns the best score found (a_lo when no move raised alpha).
static int search_root(int iteration, int a_lo, int a_hi) {
    iteration_depth = iteration;
    follow_pv = 1;
    pv_length[0] = 0;
    const int depth = ONE_PLY * iteration;
    Move best_move = no_move;
    const bool in_check = side_in_check();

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
        if (!root_move_allowed(m) || !make_move(m)) continue;
        legal++;
        node_count++;
        const bool gives_check = side_in_check();
        const int x = in_check ? ONE_PLY : 0;
        const int s = search_made_move(m, alpha, a_hi, depth, x, legal, gives_check, false);
        unmake_move();
        if (stop_request) return best;
        if (s <= best) continue;
        note_alpha_raise(m, iteration);
        best_move = m;
        if (s >= a_hi) {
            // fail high: the variation is not changed by this move
            note_cut_off(m, s);
            tt_store(HASH_LOWER, depth + history_count, a_hi, m);
            return s;
        }
        update_pv(m);
        best = s;
        alpha = s;
        hash_flag = HASH_EXACT;
    }
    tt_store(hash_flag, depth + history_count, alpha, best_move);
    return best;
}

// Iterative deepening from first_iteration until max_depth or a stop. Only
// the main thread prints its passes and decides when a THINK search has
// seen enough; a helper searches on until the main thread ends the search.
static Move deepen(int first_iteration, int root_moves, bool main_thread) {
    Move result = no_move;
    const int last_iteration = max_depth < MAX_ITERATION ? max_depth : MAX_ITERATION;
    int iteration = first_iteration, a_lo = -MATE_SCORE, a_hi = MATE_SCORE, fail_lows = 0, fail_highs = 0;
    while (iteration <= last_iteration) {
        const int best = search_root(iteration, a_lo, a_hi);
        result = pv[0][0];
        iteration_score[iteration] = best;
        if (main_thread && pv_length[0] >= 1) {
            search_report->pass_finished(iteration, best, best >= a_hi ? HASH_LOWER : HASH_EXACT);
            if (best < a_hi && mate_limit_reached(best)) stop_request = 1;
        }
        if (stop_request) {
            while (ply > 0) unmake_move();
            break;
        }
        // A clock cap reached between passes ends the search as well.
        if (main_thread && search_mode == THINK && clock_cap_reached()) break;

        const int s = iteration_score[iteration];
        if (s <= a_lo) {
            fail_lows++;
            a_lo = fail_lows == 2 ? -MATE_SCORE : s - ASPIRATION_WIDENING;
            continue;
        }
        if (s >= a_hi) {
            fail_highs++;
            a_hi = fail_highs == 2 ? MATE_SCORE : s + ASPIRATION_WIDENING;
            continue;
        }
        if (main_thread && iteration >= TIME_CHECKS_FROM && search_mode == THINK && !whole_budget) {
            time_checks_on = 1;
            if (root_moves == 1) break;
            if (elapsed_ms() > half_budget && s + SCORE_DROP_ALLOWED >= iteration_score[iteration - 1]) break;
        }
        a_lo = s - ASPIRATION_WINDOW;
        a_hi = s + ASPIRATION_WINDOW;
        iteration++;
        fail_lows = 0;
        fail_highs = 0;
    }
    return result;
}

// The root as the main thread set it up, for the helpers to copy.
static PositionCopy root_position;
static int root_move_count;

// A helper's share of the search: the same root from its own copy. Every
// second helper starts a ply deeper, so that the threads do not all walk the
// same tree in step and the shallow passes are not all repeated.
static void helper_search() {
    set_position(root_position);
    stop_request = 0;
    set_up_thread(POLL_HELPER);
    deepen(1 + (thread_index & 1), root_move_count, false);
}

Move root_search(const SearchLimits &limits) {
    running_limits = &limits;
    search_mode = limits.mode;
    // Without a legal move there is nothing to search for and nothing to say.
    Move first_legal;
    const int root_moves = count_legal_moves(first_legal);
    if (root_moves == 0) {
        running_limits = nullptr;
        return no_move;
    }

    search_report->search_started(search_mode);
    if (search_mode == THINK && limits.search_moves_count <= 0 && limits.mate == NO_LIMIT) {
        Move book_move;
        if (probe_own_books(&book_move)) {
            running_limits = nullptr;
            return book_move;
        }
    }

    set_up_search(limits);
    // A search stopped before any root move was searched to the end leaves
    // no variation: nothing from an earlier search may stand in for one.
    pv[0][0] = no_move;
    if (search_thread_count() > 1) {
        copy_position(root_position);
        root_move_count = root_moves;
        start_helpers(helper_search);
    }
    Move result = deepen(1, root_moves, true);
    stop_helpers();
    // A move to play must always come back, whatever stopped the search.
    if (search_mode == THINK && is_no_move(result)) result = first_legal;
    running_limits = nullptr;
    return result;
}

void ponder_hit() {
    if (!running_limits) return;
    search_mode = THINK;
    SearchLimits on_the_clock = *running_limits;
    on_the_clock.mode = THINK;
    start_search_clock(on_the_clock);
    if (clock_cap_ms >= 0 && poll_interval > POLL_ON_THE_CLOCK) poll_interval = POLL_ON_THE_CLOCK;
    // as if the search had started now: the clock is watched once six
    // iterations are complete
    time_checks_on = iteration_depth > TIME_CHECKS_FROM ? 1 : 0;
}
