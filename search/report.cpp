#include "search/report.h"

#include "bitbases/scores.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "search/draw_rules.h"
#include "search/tt.h"

RootLine root_lines[MAX_MULTI_PV];
int root_line_count;

static void say_no_start(int) {}
static void say_no_book_move(const Move &) {}
static void say_no_line(int, const RootLine &) {}
static void say_no_root_move(int, const Move &, int) {}

const SearchReport SILENT_REPORT = {say_no_start, say_no_book_move, say_no_line, say_no_root_move};
const SearchReport *search_report = &SILENT_REPORT;

int playable_variation_length(const Move *moves, int length) {
    int made = 0;
    while (made < length && made < MAX_PLY - 1 && !is_no_move(moves[made])) {
        Move list[MAX_MOVES];
        const int count = generate_moves(list);
        int found = -1;
        for (int i = 0; i < count && found < 0; i++)
            if (same_move(list[i], moves[made])) found = i;
        if (found < 0 || !make_move(list[found])) break;
        made++;
        // The search scores a repetition as a draw at once and goes no
        // further, so what a variation holds past a drawn position is left
        // over from other lines. After a mate or a stalemate no move is legal.
        if (drawn_by_rule()) break;
    }
    for (int i = 0; i < made; i++) unmake_move();
    return made;
}

int shown_variation_length(const RootLine &line) {
    return ply == 0 ? playable_variation_length(line.pv, line.length) : line.length;
}

int as_mate_score(int score) {
    if (!is_bitbase_score(score)) return score;
    // The distance is kept and only the base changes: BITBASE_WIN_SCORE - 23 becomes MATE_SCORE -
    // 23, and a loss mirrors it.
    return score > 0 ? MATE_SCORE - (BITBASE_WIN_SCORE - score) : -MATE_SCORE + (BITBASE_WIN_SCORE + score);
}
