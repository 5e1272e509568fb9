#include "board/perft.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "board/base/clock.h"
#include "board/base/number.h"
#include "board/base/units.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/variant.h"

uint64_t perft(int depth) {
    if (depth <= 0) return 1;
    Move list[MAX_MOVES];
    // The leaves, every move make would accept counting one: those of the
    // men make would not look at closely are counted as they are generated,
    // the others judged as make would judge them.
    if (depth == 1) {
        if (history_count >= GAME_HISTORY_SIZE) return 0;
        int listed;
        const int free = count_unwatched_moves(watched_men(), list, listed);
        return uint64_t(free + count_legal_moves(list, listed));
    }
    const int count = generate_unscored_moves(list);
    uint64_t total = 0;
    for (int i = 0; i < count; i++) {
        if (!make_move(list[i])) continue;
        total += perft(depth - 1);
        unmake_move();
    }
    return total;
}

void perft_command(const char *line) {
    // Without a readable number there is no depth to count to: the command then
    // behaves as for a negative depth and prints the header only. So does a
    // number too large for an int, which must not wrap round into a small one.
    int depth = -1;
    int64_t asked;
    if (line) {
        line += strspn(line, " \t");
        if (read_leading_integer(line + strcspn(line, " \t"), asked) && asked <= INT_MAX) depth = int(asked);
    }

    set_variant(VARIANT_NORMAL);
    printf("variante = %s\n", variant_name);
    setup_position(START_POSITION);
    printf("Performance Test\n");
    printf("Ply\tSeconds\tNodes\n");
    if (depth < 0) return;

    int t0 = read_clock_ms();
    uint64_t count = 1;
    for (int d = 0;; d++) {
        printf("%d:\t%d\t%llu\n", d, clock_difference(read_clock_ms(), t0) / MS_PER_SECOND, (unsigned long long)count);
        fflush(stdout);
        if (d == depth) break;
        t0 = read_clock_ms();
        count = perft(d + 1);
    }
}
