#include "frontend/xboard_report.h"

#include <cinttypes>
#include <cstdio>

#include "bitbases/scores.h"
#include "bitbases/syzygy.h"
#include "board/moves.h"
#include "board/variant.h"
#include "search/threads.h"
#include "search/timecontrol.h"

static void print_move(const Move &m) {
    if (m.type == MOVE_CASTLE && game_variant == VARIANT_FISCHERANDOM) {
        printf(m.to == G1 || m.to == G8 ? "O-O " : "O-O-O ");
        return;
    }
    const char from_file = char('a' + file_of(m.from)), to_file = char('a' + file_of(m.to));
    const int from_rank = 8 - row_of(m.from), to_rank = 8 - row_of(m.to);
    if (is_promotion(m.type)) {
        static const char PROMOTION_LETTER[4] = {'q', 'r', 'b', 'n'};
        printf("%c%d%c%d=%c ", from_file, from_rank, to_file, to_rank, PROMOTION_LETTER[m.type - MOVE_PROMO_Q]);
    } else {
        printf("%c%d%c%d ", from_file, from_rank, to_file, to_rank);
    }
}

// A score on the bitbases' scale is a mate the tables know at the end of the
// variation, not one the search has played out: the line says so, with the
// plies to mate counted from the root. A Syzygy table's win or loss has no
// distance to mate; the line names it as such.
static void print_bitbase_result(int score) {
    if (is_syzygy_score(score)) printf(score > 0 ? "(tablebase win) " : "(tablebase loss) ");
    if (!is_bitbase_score(score)) return;
    if (score > 0)
        printf("(bitbase win in %d plies) ", BITBASE_WIN_SCORE - score);
    else
        printf("(bitbase loss in %d plies) ", BITBASE_WIN_SCORE + score);
}

void print_thinking_line(int iteration, int score, const Move *moves, int length) {
    printf("%d %d %d %" PRId64 " ", iteration, score, elapsed_ms() / MS_PER_CENTISECOND, total_node_count());
    for (int j = 0; j < length; j++) {
        if (is_no_move(moves[j])) break;
        print_move(moves[j]);
    }
    print_bitbase_result(score);
    printf("\n");
    fflush(stdout);
}

// xboard lists the thinking lines of one depth, best first, and starts its
// list anew whenever a line of another depth comes, a line of a lower depth
// included; a line it is sent twice it lists twice. With several lines the
// reports of one iteration carry the lines found so far at its depth beside
// the ones from the last iteration: only the lines new at the deepest depth
// shown go out, each once.
struct ShownLine {
    Move first;
    int score;
    int bound;
};
static ShownLine shown_lines[MAX_MULTI_PV];
static int shown_count;
static int shown_depth;

// Whether a thinking line is one xboard should be sent, and notes it.
static bool new_to_xboard(const RootLine &line) {
    if (line.depth < shown_depth) return false;
    if (line.depth > shown_depth) {
        shown_depth = line.depth;
        shown_count = 0;
    }
    for (int i = 0; i < shown_count; i++) {
        const ShownLine &s = shown_lines[i];
        if (same_move(s.first, line.pv[0]) && s.score == line.score && s.bound == line.bound) return false;
    }
    if (shown_count < MAX_MULTI_PV) shown_lines[shown_count++] = {line.pv[0], line.score, line.bound};
    return true;
}

static void report_mode_line(int mode) {
    shown_count = 0;
    shown_depth = 0;
    if (mode == THINK) printf("0 0 0 0 searching...\n");
    else if (mode == PONDER) printf("0 0 0 0 pondering...\n");
    else return;
    fflush(stdout);
}

// xboard has no numbers for the lines: each is a thinking line of its own,
// best first. It reads every score from the engine's side, and a ponder
// search is scored for the opponent, who is to move there.
static void report_thinking_line(int, const RootLine &line) {
    if (!new_to_xboard(line)) return;
    const int score = search_mode == PONDER ? -line.score : line.score;
    print_thinking_line(line.depth, score, line.pv, shown_variation_length(line));
}

static void report_book_move(const Move &) {
    printf("0 0 0 0 Book move\n");
    fflush(stdout);
}

static void report_nothing(int, const Move &, int) {}

const SearchReport XBOARD_REPORT = {report_mode_line, report_book_move, report_thinking_line, report_nothing};
