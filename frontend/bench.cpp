/*
 * Runs the engine's search over a fixed mating position and a fixed list of test positions. The
 * two console commands give root_search a time per move and leave its reporting on, and the mating
 * search is then turned into a speed score. The command-line bench instead searches to a fixed
 * depth through bench_search, which silences reporting and hands nodes, milliseconds and best move
 * back for one printed line and the totals. Both routes set up a position before searching it and
 * take the node count right after, before another search begins.
 */
#include "frontend/bench.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/base/clock.h"
#include "board/base/number.h"
#include "board/base/units.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/variant.h"
#include "eval/cache.h"
#include "frontend/config.h"
#include "frontend/engine_name.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "search/root.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/tt.h"

constexpr int BENCH_TIME_MS = 1000000;
constexpr int TEST_TIME_MS = 10000;
// Divides the measured speed: 1,500,000 nodes per second would print a score of 1.739.
constexpr double REFERENCE_NODES_PER_SECOND = 862722.0;   // the speed that scores 1.000

// The side to move follows the last rank without a space, then come two dashes for no castling
// rights and no en passant square. In a text ending 4K3b-- the 4, K and 3 already fill eight
// files, so the b means Black to move, not a bishop.
static const char *const BENCH_POSITION = "r3rk2/ppq2pbQ/2p1b1p1/4p1B1/2P3P1/3P1B2/P3PPK1/1R5Rw--";

static const char *const TEST_POSITIONS[] = {
    "5rk1/1p6/q2P3p/2p2rp1/p1nbQ3/P1N3BP/1PR1B1P1/4K3b--",
    "4r1k1/1pq2p1p/2p2npb/2N5/1PPQn1P1/7P/6B1/B2R2K1b--",
    "2q1r2k/5R1p/pp1B2pN/2p1P3/1n1b4/3P2Q1/1P4K1/8w--",
    "6rk/7p/Q2R1p2/1p2n3/4b3/1P4NP/P1P2PPK/2q5b--",
    "2k1r2r/ppn3pq/b7/5p2/5Qn1/2N1B1P1/1P3PB1/2RR2K1w--",
    "2k4r/pp3ppp/2p2n2/5PBb/P3P3/2Nr3P/1PB2bP1/R3R2Kb--",
    "r5k1/pq2pn2/3pN1pp/n2P4/1rp1PQ2/1P3PP1/PN4K1/2R4Rw--",
    "3r1r2/p4pk1/bp2p1P1/4P2p/Pq1N1P2/2p4Q/2P3P1/3RK2Rw--",
    "rr4k1/2q2ppp/p1b1p3/2b1pPPN/1p2P1R1/3B3Q/PPP4P/1K1R4w--",
    "2r1qrk1/3n3p/b3pPp1/4P3/1pp1nBN1/pP4PQ/P1P2PK1/3RR3w--",
    "4rrk1/1b3p1p/pp2p1p1/2qnN1Pn/3N1P2/2P4R/PPB1Q2P/5RK1w--",
    "6k1/pp3p1p/3b3r/3p3q/P2n2p1/1P1Pp1P1/1N2P1QP/2R2RK1b--",
    "4r3/pbrq1p1k/1p3Bpp/3pPn2/5PQ1/P6R/1P4PP/1B3RK1w--",
    "r1r3k1/1p1b1nq1/6p1/pN1p4/P2Np2R/1P2P3/1Q3PP1/1K5Rw--",
    "r2q1rk1/pb2Bppp/4p3/1p6/2pnP1n1/6N1/PPPN2PP/R1Q1RBK1b--",
    "6k1/5qp1/pN5p/3pRp2/3QnP2/2r4P/r5P1/6RKb--",
    "2b2rk1/pp2R1bp/1qpp2p1/6N1/2P2PP1/3Q1B2/PP4PK/8w--",
    "1q3rnk/5p2/3p1P1p/p3n3/Np1r2P1/1P1B4/1PP4Q/1K1R3Rw--",
    "3r3k/p5qp/bp2B1p1/n2P1p2/5N2/Q1R5/P4PPP/6K1w--",
    "r4qk1/1b3rpp/1pn1p3/p1b5/2P5/2NQ1N2/PP2BPPP/3R1RK1b--",
    "4k3/pp2pp2/4n1p1/3RP1P1/2r1N3/P1P5/1P2q3/1K5Qw--",
    "5rk1/5pp1/3b4/1pp2qB1/4R2Q/1BPn4/1P3PPP/6K1b--",
    "3r2k1/p1rq1pp1/1pR1p2p/8/Q2P4/4P3/P4PPP/2R3K1b--",
    "1q4r1/3Q1Npk/p6p/1p5N/8/7P/Pn3PP1/6K1w--",
    "5k2/1pp2b1p/2p5/r3PPR1/pr6/2N5/1PP4P/2KR4w--",
};

// Counted from the array itself, so an added position is included without another edit.
int test_position_count() { return int(sizeof TEST_POSITIONS / sizeof TEST_POSITIONS[0]); }

// The index is not checked: it must lie from 0 to test_position_count() - 1.
const char *test_position(int i) { return TEST_POSITIONS[i]; }

void bench_command(const char *) {
    set_variant(VARIANT_NORMAL);
    static SearchLimits limits;
    // The object is static and keeps its values between calls, so it is reset before the one limit
    // wanted here is set.
    limits = SearchLimits();
    limits.time_per_move_ms = BENCH_TIME_MS;

    printf("variante = %s\n", variant_name);
    printf("Searching Mate in 7... \n");
    printf("r3rk2/ppq2pbQ/2p1b1p1/4p1B1/2P3P1/3P1B2/P3PPK1/1R5R w - - \n");
    set_up_new_game(BENCH_POSITION);
    root_search(limits);

    int elapsed = elapsed_ms();
    const int64_t nodes = total_node_count();
    printf("\n");
    printf("Time: %d ms\n", elapsed);
    printf("Nodes: %" PRId64 "\n", nodes);
    // A search faster than the clock's resolution counts as one millisecond.
    const double x = double(nodes) / double(elapsed > 0 ? elapsed : 1) * 1000.0;
    // Converting a double beyond the range of int is undefined, so larger speeds are held at the
    // largest int.
    const int rate = x < 2147483647.0 ? int(x) : 2147483647;
    printf("Nodes per second: %d (Score: %.3f)\n", rate, double(float(x)) / REFERENCE_NODES_PER_SECOND);
    printf("Score: 1.000 on Athlon64 x2 4600+ \n");
    printf("\n");
    printf("Press Return key to continue ");
    // The prompt ends without a newline, so it could stay in the buffer while the program already
    // waits for the key.
    fflush(stdout);
    char line[INPUT_LINE_SIZE];
    read_line(line, sizeof line);   // the key press ends with Return: take the whole line
    printf("\n");
}

void test_command(const char *) {
    static SearchLimits limits;
    limits = SearchLimits();
    limits.time_per_move_ms = TEST_TIME_MS;
    for (const char *text : TEST_POSITIONS) {
        set_up_new_game(text);
        root_search(limits);
    }
}

// ---- the command-line bench ----

constexpr int EXIT_NO_MEMORY = 1;
constexpr int EXIT_USAGE = 2;
constexpr int FEN_TEXT_SIZE = 128;
constexpr int MOVE_TEXT_SIZE = 8;   // four square characters, a promotion letter, the end

int bench_search_count() { return 1 + test_position_count(); }

// Index 0 is the bench position and the rest are shifted by one: 1 gives TEST_POSITIONS[0], 25
// gives TEST_POSITIONS[24].
const char *bench_search_position(int i) { return i == 0 ? BENCH_POSITION : TEST_POSITIONS[i - 1]; }

BenchSearch bench_search(int i, int depth) {
    set_variant(VARIANT_NORMAL);
    set_up_new_game(bench_search_position(i));
    static SearchLimits limits;
    limits = SearchLimits();
    limits.depth = depth;
    limits.analysis = true;   // the engine's move at full strength, never one from a book
    const SearchReport *shown = search_report;
    search_report = &SILENT_REPORT;
    // Read after the setup, so the time covers the search alone.
    const int started = read_clock_ms();
    BenchSearch result;
    result.best = root_search(limits);
    result.ms = clock_difference(read_clock_ms(), started);
    result.nodes = total_node_count();
    // The pointer is shared with other callers of the search, so the earlier report is put back
    // before returning.
    search_report = shown;
    return result;
}

int command_line_bench(int argc, char **argv) {
    int depth = BENCH_DEPTH, threads = 1, hash = DEFAULT_HASH_MB;
    // Here argv[0] is already DEPTH, not the program name. Each argc test guards the argv read
    // after it, and an omitted argument keeps its default: "12 4" means depth 12, 4 threads and
    // the default hash.
    if ((argc > 0 && !read_int_in(argv[0], 1, MAX_ITERATION, depth)) ||
        (argc > 1 && !read_int_in(argv[1], 1, MAX_THREADS, threads)) ||
        (argc > 2 && !read_int_in(argv[2], 1, MAX_TABLE_MB, hash)) || argc > 3) {
        fprintf(stderr, "usage: kestrun bench [DEPTH [THREADS [HASH]]] (DEPTH 1 to %d, default %d; THREADS 1 to %d, "
                        "default 1; HASH megabytes 1 to %d, default %d)\n",
                MAX_ITERATION, BENCH_DEPTH, MAX_THREADS, MAX_TABLE_MB, DEFAULT_HASH_MB);
        return EXIT_USAGE;
    }
    fill_key_tables();
    if (!tt_resize(hash) || !ecache_resize(DEFAULT_ECACHE_MB) || !set_search_threads(threads)) {
        printf("Out of memory allocating hash or evalcache.\n");
        return EXIT_NO_MEMORY;
    }
    const int count = bench_search_count();
    printf("%s bench: %d positions to depth %d, %d thread%s, hash %d MB\n", ENGINE_NAME, count, depth,
           search_thread_count(), search_thread_count() == 1 ? "" : "s (the node count varies)", hash);
    int64_t nodes = 0;
    int64_t ms = 0;
    for (int i = 0; i < count; i++) {
        const BenchSearch r = bench_search(i, depth);
        char fen[FEN_TEXT_SIZE], best[MOVE_TEXT_SIZE];
        // Takes the position bench_search left on the board, so it must run before the next round
        // sets up another.
        position_to_fen(fen, sizeof fen);
        move_to_text(r.best, best);
        printf("%2d %-72s %10" PRId64 " nodes %6d ms  %s\n", i + 1, fen, r.nodes, r.ms, best);
        fflush(stdout);
        nodes += r.nodes;
        ms += r.ms;
    }
    // a run faster than the clock's resolution counts as one millisecond
    printf("Bench: %" PRId64 " nodes %" PRId64 " nps\n", nodes, nodes * MS_PER_SECOND / (ms > 0 ? ms : 1));
    fflush(stdout);
    set_search_threads(1);
    tt_free();
    ecache_free();
    return 0;
}
