// Move-generation commands of the companion tool: perft, divide, moves, key.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/base/number.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "board/position.h"
#include "search/ordering.h"
#include "tools/tool.h"

namespace {

constexpr int EXIT_USAGE = 2;
constexpr int MAX_TOOL_DEPTH = MAX_PLY - 1;   // deeper than any tree that could ever be counted

// Sets up the position after the depth argument; empty killer and history
// tables so that the scores are the generator's own.
bool setup_with_depth(const char *command, int &argc, char **argv, int &depth) {
    if (!tool_setup_position(argc, argv, 1)) return false;
    if (argc < 1 || !read_int_in(argv[0], 0, MAX_TOOL_DEPTH, depth)) {
        fprintf(stderr, "kestrun-tool %s: DEPTH must be a number from 0 to %d\n", command, MAX_TOOL_DEPTH);
        return false;
    }
    return true;
}

void start_fresh() { reset_ordering_tables(); }

}  // namespace

int tool_perft(int argc, char **argv) {
    int depth = 0;
    if (!setup_with_depth("perft", argc, argv, depth)) return EXIT_USAGE;
    start_fresh();
    for (int d = 1; d <= depth; d++) {
        printf("%d %" PRIu64 "\n", d, perft(d));
        fflush(stdout);
    }
    return 0;
}

// One line per legal root move with the leaves below it, a blank line and the
// total: the form perft comparison scripts expect.
int tool_divide(int argc, char **argv) {
    int depth = 0;
    if (!setup_with_depth("divide", argc, argv, depth)) return EXIT_USAGE;
    start_fresh();
    if (depth < 1) {
        printf("\n1\n");
        return 0;
    }
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    uint64_t total = 0;
    for (int i = 0; i < count; i++) {
        if (!make_move(list[i])) continue;
        uint64_t n = perft(depth - 1);
        unmake_move();
        char text[8];
        move_to_text(list[i], text);
        printf("%s %" PRIu64 "\n", text, n);
        total += n;
    }
    printf("\n%" PRIu64 "\n", total);
    return 0;
}

int tool_moves(int argc, char **argv) {
    if (!tool_setup_position(argc, argv, 0)) return EXIT_USAGE;
    start_fresh();
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    for (int i = 0; i < count; i++) {
        Move m = list[i];
        m.type = MOVE_NORMAL;   // the squares only: the type is printed as its number
        char text[8];
        move_to_text(m, text);
        printf("%s %d %d\n", text, list[i].type, list[i].score);
    }
    return 0;
}

int tool_key(int argc, char **argv) {
    if (!tool_setup_position(argc, argv, 0)) return EXIT_USAGE;
    printf("%016" PRIx64 "\n", hash_key);
    return 0;
}
