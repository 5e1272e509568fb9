// kestrun-tool eval FEN: what the evaluation thinks of a position, group by group.
// kestrun-tool eval --bench FILE [REPEAT]: full evaluations per second over the
// positions of FILE (one FEN a line), the cache kept out of the way.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/base/number.h"
#include "board/fen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "frontend/game.h"
#include "search/tt.h"
#include "tools/tool.h"

namespace {

constexpr int DEFAULT_BENCH_REPEAT = 20000;
// The REPEAT message spells this limit out, so change both together.
constexpr int MAX_BENCH_REPEAT = 100000000;

const char *phase_name(int phase) {
    return phase == OPENING_PHASE ? "opening" : phase == TRANSITION_PHASE ? "transition" : "endgame";
}

// Has to follow each set-up and come before evaluate, or the root values would still describe the
// position before.
void take_root_snapshot() {
    root_white_piece_material = white_piece_material;
    root_black_piece_material = black_piece_material;
    root_white_pawn_material = white_pawn_material;
    root_black_pawn_material = black_pawn_material;
}

// Rows come in two shapes, with four columns or two. A header is printed when the shape changes,
// each flag clearing the other, so a split row after plain ones gets its header again.
void print_trace(const EvalTrace &t, int score) {
    printf("phase %s\n", phase_name(t.phase));
    printf("total_material %d\n", t.total_material);
    bool header_split = false, header_plain = false;
    for (int i = 0; i < t.row_count; i++) {
        const EvalTraceRow &r = t.rows[i];
        if (r.split) {
            if (!header_split) printf("%-28s %9s %9s %9s %9s\n", "after", "white mg", "white eg", "black mg", "black eg");
            header_split = true;
            header_plain = false;
            printf("%-28s %9d %9d %9d %9d\n", r.name, r.white, r.white_eg, r.black, r.black_eg);
        } else {
            if (!header_plain) printf("%-28s %9s %9s\n", "after", "white", "black");
            header_plain = true;
            header_split = false;
            printf("%-28s %9d %9d\n", r.name, r.white, r.black);
        }
    }
    // The tempo line belongs to a full pass, which leaves exit null.
    if (t.exit) printf("stopped early: %s\n", t.exit);
    else printf("tempo %d for %s to move\n", TEMPO, side == WHITE ? "white" : "black");
    printf("score %d\n", score);
}

int eval_bench(int argc, char **argv) {
    if (argc < 1) {
        fprintf(stderr, "usage: kestrun-tool eval --bench FILE [REPEAT]\n");
        return 2;
    }
    int64_t repeat = DEFAULT_BENCH_REPEAT;
    if (argc >= 2) {
        if (!read_integer_in(argv[1], 1, MAX_BENCH_REPEAT, repeat)) {
            fprintf(stderr, "eval --bench: REPEAT must be a number from 1 to 100000000\n");
            return 2;
        }
    }
    FILE *f = fopen(argv[0], "r");
    if (!f) {
        fprintf(stderr, "eval --bench: cannot read %s\n", argv[0]);
        return 1;
    }
    std::vector<std::string> fens;
    char line[512];
    while (fgets(line, sizeof line, f)) {
        // Cuts the line end, CR included. A line over 511 characters is read in pieces, each taken
        // as a FEN of its own.
        size_t n = strcspn(line, "\r\n");
        line[n] = '\0';
        if (n == 0 || line[0] == '#') continue;
        fens.emplace_back(line);
    }
    fclose(f);

    long long evaluations = 0, checksum = 0;
    double seconds = 0;
    int positions = 0;
    for (const std::string &fen : fens) {
        if (!set_up_new_game(fen.c_str())) {
            fprintf(stderr, "eval --bench: skipped, not a legal position: %s\n", fen.c_str());
            continue;
        }
        take_root_snapshot();
        // only positions that get the full pass measure the full pass
        EvalTrace trace;
        // eval_trace is a global pointer to this local, so it goes back to null before trace goes
        // out of scope, and also so that the timed loop runs without tracing.
        eval_trace = &trace;
        ecache_forget_position();
        evaluate(-MATE_SCORE, MATE_SCORE);
        eval_trace = nullptr;
        if (trace.exit) {
            fprintf(stderr, "eval --bench: skipped, %s: %s\n", trace.exit, fen.c_str());
            continue;
        }
        positions++;
        auto start = std::chrono::steady_clock::now();
        int score = 0;
        for (long i = 0; i < repeat; i++) {
            // Inside the loop, since a score kept from one round could otherwise answer the next
            // and the loop would time cache look-ups. The cost of this call is part of the figure.
            ecache_forget_position();
            score = evaluate(-MATE_SCORE, MATE_SCORE);
        }
        auto stop = std::chrono::steady_clock::now();
        // Adds the loop's time only; set-up and the traced run are left out.
        seconds += std::chrono::duration<double>(stop - start).count();
        evaluations += repeat;
        // One score per position, not per repeat, so runs with different REPEAT values can be
        // compared.
        checksum += score;
    }
    // Also guards the division below when the clock saw no time pass.
    if (positions == 0 || seconds <= 0) {
        fprintf(stderr, "eval --bench: no positions\n");
        return 1;
    }
    printf("positions %d\n", positions);
    printf("evaluations %lld\n", evaluations);
    printf("seconds %.3f\n", seconds);
    printf("score checksum %lld\n", checksum);
    printf("evaluations per second %.0f\n", double(evaluations) / seconds);
    return 0;
}

}  // namespace

int tool_eval(int argc, char **argv) {
    // --bench counts only as the first word; elsewhere it would be joined into the FEN.
    if (argc >= 1 && strcmp(argv[0], "--bench") == 0) return eval_bench(argc - 1, argv + 1);
    if (!tool_setup_position(argc, argv, 0)) return 1;
    // as a search from this position would see it
    take_root_snapshot();
    EvalTrace trace;
    eval_trace = &trace;
    int score = evaluate(-MATE_SCORE, MATE_SCORE);
    eval_trace = nullptr;
    print_trace(trace, score);
    return 0;
}
