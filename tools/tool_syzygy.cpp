// kestrun-tool syzygy: what the Syzygy tables say of a position, through the
// engine's own probes, in words a script can set beside those of Fathom's
// fathom command.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bitbases/syzygy.h"
#include "board/base/number.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "board/position.h"
#include "frontend/config.h"
#include "frontend/game.h"
#include "tools/tool.h"

namespace {

constexpr int EXIT_USAGE = 2;
constexpr int FEN_LINE_SIZE = 512;
constexpr int HALF_MOVE_FIELD = 4;   // of a FEN's blank-separated fields, counted from 0
constexpr int MAX_HALF_MOVES = 255;  // what the library's counter holds

// Runs work with what it prints going to standard error: the settings'
// lines of kestrun.ini and the tables' own line stay off standard output,
// which carries the answers alone.
template <typename F> void on_standard_error(F work) {
    fflush(stdout);
    const int out = dup(1);
    if (out >= 0) dup2(2, 1);
    work();
    fflush(stdout);
    if (out >= 0) {
        dup2(out, 1);
        close(out);
    }
}

// Sets up the FEN with its half-move counter (the engine's setup reads no
// counters, and the tables' verdict depends on it). False when it is no position.
bool set_up(const char *fen) {
    if (!set_up_new_game(fen)) return false;
    char copy[FEN_LINE_SIZE];
    snprintf(copy, sizeof copy, "%s", fen);
    char *rest = nullptr;
    int field = 0;
    for (char *word = strtok_r(copy, " \t", &rest); word; word = strtok_r(nullptr, " \t", &rest), field++) {
        int64_t n;
        if (field == HALF_MOVE_FIELD && read_integer(word, n)) fifty_count = clamp_to_int(n, 0, MAX_HALF_MOVES);
    }
    return true;
}

struct Answer {
    int result, dtz, search_result;
    int count;
    SyzygyMoveResult moves[MAX_MOVES];
};

bool probe(Answer &a) {
    if (!syzygy_probe_root_moves(a.result, a.dtz, a.moves, a.count)) return false;
    // the search's probe counts from a counter just reset, and refuses castling rights
    a.search_result = castle_rights ? SYZYGY_NO_RESULT : probe_syzygy_wdl();
    return true;
}

int moves_with(const Answer &a, int result) {
    int n = 0;
    for (int i = 0; i < a.count; i++) n += a.moves[i].result == result;
    return n;
}

// The moves whose result lies in low..high.
void print_moves(const char *title, const Answer &a, int low, int high) {
    printf("%s", title);
    for (int i = 0; i < a.count; i++) {
        if (a.moves[i].result < low || a.moves[i].result > high) continue;
        char text[8];
        move_to_text(a.moves[i].move, text);
        printf(" %s", text);
    }
    printf("\n");
}

void print_answer(const Answer &a) {
    printf("WDL %s\nDTZ %d\nSearchWDL %s\n", syzygy_result_name(a.result), a.dtz,
           syzygy_result_name(a.search_result));
    print_moves("Keeping", a, a.result, a.result);
    print_moves("WinningMoves", a, SYZYGY_WIN, SYZYGY_WIN);
    print_moves("DrawingMoves", a, SYZYGY_BLESSED_LOSS, SYZYGY_CURSED_WIN);
    print_moves("LosingMoves", a, SYZYGY_LOSS, SYZYGY_LOSS);
}

// One FEN a line in, one line out: the FEN's answer as
// "WDL DTZ SEARCHWDL WINNING DRAWING LOSING" (the last three counts of moves),
// or "none" when the tables do not answer, "illegal" for no position.
int run_batch() {
    char line[FEN_LINE_SIZE];
    static Answer a;
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\r\n")] = '\0';
        if (!line[0]) continue;
        if (!set_up(line)) {
            printf("illegal\n");
        } else if (!probe(a)) {
            printf("none\n");
        } else {
            const int draws = moves_with(a, SYZYGY_BLESSED_LOSS) + moves_with(a, SYZYGY_DRAW) +
                              moves_with(a, SYZYGY_CURSED_WIN);
            printf("%s %d %s %d %d %d\n", syzygy_result_name(a.result), a.dtz, syzygy_result_name(a.search_result),
                   moves_with(a, SYZYGY_WIN), draws, moves_with(a, SYZYGY_LOSS));
        }
        fflush(stdout);
    }
    return 0;
}

}  // namespace

// syzygy [--path DIR] [--batch] FEN: without --path, the tables kestrun.ini names.
int tool_syzygy(int argc, char **argv) {
    const char *path = nullptr;
    bool batch = false;
    int kept = 0;
    for (int i = 0; i < argc; i++) {
        if (strcmp(argv[i], "--path") == 0 && i + 1 < argc) path = argv[++i];
        else if (strcmp(argv[i], "--batch") == 0) batch = true;
        else argv[kept++] = argv[i];
    }
    argc = kept;
    if (!batch && argc == 0) {
        fprintf(stderr, "usage: kestrun-tool syzygy [--path DIR] [--batch] FEN\n");
        return EXIT_USAGE;
    }
    char reason[REASON_SIZE] = "no syzygy_path in kestrun.ini";
    bool ready = false;
    on_standard_error([&] {
        if (path) {
            ready = set_syzygy_path(path, reason);
            return;
        }
        char *none[] = {nullptr};
        choose_data_folder(0, none);
        read_config_file();
        ready = syzygy_path[0] != '\0';
        load_syzygy();
    });
    if (!ready || syzygy_men == 0) {
        fprintf(stderr, "kestrun-tool: no Syzygy tables%s%s\n", ready ? "" : ": ", ready ? "" : reason);
        return 1;
    }
    if (batch) return run_batch();

    std::string fen;
    for (int i = 0; i < argc; i++) fen += (i ? " " : "") + std::string(argv[i]);
    if (!set_up(fen.c_str())) {
        fprintf(stderr, "kestrun-tool: not a legal position: %s\n", fen.c_str());
        return 1;
    }
    static Answer a;
    if (!probe(a)) {
        printf("WDL none\n");
        return 1;
    }
    print_answer(a);
    return 0;
}
