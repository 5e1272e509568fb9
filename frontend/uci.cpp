#include "frontend/uci.h"

#include <unistd.h>

#include <cstdarg>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "bitbases/egbb.h"
#include "bitbases/scores.h"
#include "bitbases/syzygy.h"
#include "board/base/clock.h"
#include "board/base/number.h"
#include "board/base/text.h"
#include "board/base/units.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "board/variant.h"
#include "book/book.h"
#include "eval/cache.h"
#include "frontend/commands.h"
#include "frontend/config.h"
#include "frontend/engine_name.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/options.h"
#include "frontend/xboard_report.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/root.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/tt.h"

namespace {

// A GUI sends the whole game with every position command: a line holds some
// 40,000 plies of up to five characters and a blank, far more than any game
// has. A position line longer still is refused, never cut short.
constexpr int UCI_LINE_SIZE = 1 << 18;
constexpr int MAX_TOKENS = UCI_LINE_SIZE / 2;
constexpr int MESSAGE_SIZE = FILE_NAME_SIZE + 512;   // a message may name a file
constexpr int INFO_LINE_SIZE = 1024;              // a variation of MAX_PLY moves and the figures before it
constexpr int MOVE_TEXT_SIZE = 8;

constexpr int MAX_CLOCK_MS = INT_MAX;
constexpr int64_t MAX_NODES = INT64_MAX / 2;

// settings the GUI changes with setoption (the others are in frontend/options.h)

// the position
bool position_set;                   // a position command (or go without one) has set it up
char game_base[UCI_LINE_SIZE];       // how the last position command began the game: startpos or the FEN
char game_moves[UCI_LINE_SIZE];      // the moves it played from there, blank-separated
bool game_known;                     // game_base and game_moves describe the position on the board
int game_chess960_changes;           // chess960_changes when the game was set up
bool position_refused;               // the last position command was refused: go plays no move until the next

// the running search
bool searching;        // from the start of a go until its bestmove
bool in_root_search;   // while root_search runs
bool pondering;        // a go ponder whose ponderhit has not come
bool go_infinite;      // the go asked for infinite
bool wait_for_stop;    // bestmove only after stop (or ponderhit): go infinite and go ponder

char pending_line[UCI_LINE_SIZE];   // a line read while waiting for stop, for the main loop
bool line_pending;

// ---- output ----

void info_string(const char *format, ...) __attribute__((format(printf, 1, 2)));
void info_string(const char *format, ...) {
    char text[MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // names in it (a book, a folder) may hold a line feed, which would end the line
    printf("info string %s\n", one_line_text(text).c_str());
}

// Castling as the king taking its own rook.
void king_takes_rook_text(const Move &m, char *out) {
    bool king_side = m.to == G1 || m.to == G8;
    bool white = m.to == G1 || m.to == C1;
    int rook = white ? (king_side ? white_krook_sq : white_qrook_sq) : (king_side ? black_krook_sq : black_qrook_sq);
    move_to_text(Move{m.from, rook, MOVE_NORMAL, 0}, out);
}

// Long algebraic text of a move. In Chess960 castling is the king taking its
// own rook; in ordinary chess it is the king's two-square step.
void move_text(const Move &m, char *out) {
    if (m.type == MOVE_CASTLE && uci_chess960) king_takes_rook_text(m, out);
    else move_to_text(m, out);
}

// The other way of writing a castling move that some GUIs use: the king's
// destination in Chess960 (only where that is no ordinary king step), the
// king taking its rook in ordinary chess. Empty when there is none.
void castling_alias(const Move &m, char *out) {
    out[0] = '\0';
    if (m.type != MOVE_CASTLE) return;
    if (!uci_chess960) {
        king_takes_rook_text(m, out);
        return;
    }
    int files = file_of(m.from) - file_of(m.to);
    if (files >= 2 || files <= -2) move_to_text(Move{m.from, m.to, MOVE_NORMAL, 0}, out);
}

// The index of the legal move of list that text names, or -1.
int find_move(const char *text, Move *list, int count) {
    char typed[MOVE_TEXT_SIZE];
    size_t n = strlen(text);
    if (n < 4 || n > 5) return -1;
    memcpy(typed, text, n + 1);
    if (n == 5 && typed[4] >= 'A' && typed[4] <= 'Z') typed[4] = char(typed[4] - 'A' + 'a');
    for (int i = 0; i < count; i++) {
        char mine[MOVE_TEXT_SIZE], alias[MOVE_TEXT_SIZE];
        move_text(list[i], mine);
        castling_alias(list[i], alias);
        if ((strcmp(typed, mine) == 0 || strcmp(typed, alias) == 0) && try_move(list[i])) return i;
    }
    return -1;
}

// cp X, or mate N in moves (negative when the side to move is mated), also
// for a win or loss the bitbases know.
void print_score(char *out, size_t size, int score, int bound) {
    int n;
    score = as_mate_score(score);
    if (score >= MATE_BOUND) n = snprintf(out, size, "mate %d", (MATE_SCORE - score + 1) / 2);
    else if (score <= -MATE_BOUND) n = snprintf(out, size, "mate %d", -((MATE_SCORE + score) / 2));
    else n = snprintf(out, size, "cp %d", score);
    if (bound == HASH_LOWER && n > 0 && size_t(n) < size) snprintf(out + n, size - size_t(n), " lowerbound");
}

// ---- what the search reports ----

// When the search began: a ponderhit restarts the search's clock for the time
// budget, but the time and speed the GUI is shown count from the go.
int search_began_ms;

void report_started(int) { search_began_ms = read_clock_ms(); }

int ms_since_go() { return clock_difference(read_clock_ms(), search_began_ms); }

// What an info line says besides the line itself.
struct InfoFigures {
    int seldepth;
    int64_t nodes;
    int ms;
    int64_t tbhits;
};

InfoFigures search_figures() {
    return {sel_depth, total_node_count(), ms_since_go(),
            bitbase_hits.load(std::memory_order_relaxed) + syzygy_hits.load(std::memory_order_relaxed)};
}

// info depth D seldepth S multipv I score cp X | mate N [lowerbound] nodes N
// nps N hashfull H tbhits N time MS pv ...
void print_info_line(int number, const RootLine &line, const InfoFigures &f) {
    char text[INFO_LINE_SIZE], score_text[64];
    int64_t nps = f.ms > 0 ? f.nodes * MS_PER_SECOND / f.ms : 0;
    print_score(score_text, sizeof score_text, line.score, line.bound);
    int seldepth = f.seldepth > line.depth ? f.seldepth : line.depth;
    int n = snprintf(text, sizeof text,
                     "info depth %d seldepth %d multipv %d score %s nodes %" PRId64 " nps %" PRId64
                     " hashfull %d tbhits %" PRId64 " time %d pv",
                     line.depth, seldepth, number, score_text, f.nodes, nps, tt_hashfull(), f.tbhits, f.ms);
    // a GUI refuses a whole line for one move it cannot play
    const int length = shown_variation_length(line);
    for (int j = 0; j < length && n > 0 && n < int(sizeof text) - MOVE_TEXT_SIZE; j++) {
        if (is_no_move(line.pv[j])) break;
        char move[MOVE_TEXT_SIZE];
        move_text(line.pv[j], move);
        n += snprintf(text + n, sizeof text - size_t(n), " %s", move);
    }
    printf("%s\n", text);
}

void report_line(int number, const RootLine &line) { print_info_line(number, line, search_figures()); }

// The move searched at the root, once the search has run long enough for a
// GUI to want to see it move on.
constexpr int CURRMOVE_AFTER_MS = 1000;

void report_root_move(int iteration, const Move &m, int number) {
    if (ms_since_go() < CURRMOVE_AFTER_MS) return;
    char text[MOVE_TEXT_SIZE];
    move_text(m, text);
    printf("info depth %d currmove %s currmovenumber %d\n", iteration, text, number);
}

// A book move comes with a line of its own, so that a GUI's analysis shows it
// as it would a searched one, and a word that says where it comes from.
void report_book_move(const Move &m) {
    RootLine line;
    line.depth = 1;
    line.score = 0;
    line.bound = HASH_EXACT;
    line.length = 1;
    line.pv[0] = m;
    print_info_line(1, line, InfoFigures{1, 0, ms_since_go(), 0});
    char text[MOVE_TEXT_SIZE];
    move_text(m, text);
    info_string("book move %s", text);
}

const SearchReport UCI_REPORT = {report_started, report_book_move, report_line, report_root_move};

// The loaders speak xboard's plain lines, and the bitbase library may print
// lines of its own: everything written to standard output while `work` runs
// is passed on as info strings.
void as_info_strings(void (*work)()) {
    fflush(stdout);
    FILE *capture = tmpfile();
    int saved = capture ? dup(1) : -1;
    if (saved < 0 || dup2(fileno(capture), 1) < 0) {
        if (saved >= 0) close(saved);
        if (capture) fclose(capture);
        info_string("cannot hold back the loaders' lines");
        work();
        return;
    }
    work();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    rewind(capture);
    char line[MESSAGE_SIZE];
    while (fgets(line, sizeof line, capture)) {
        line[strcspn(line, "\r\n")] = '\0';
        if (line[0]) info_string("%s", line);
    }
    fclose(capture);
}

// ---- lines and words ----

int split_words(char *line, char **words) {
    int n = 0;
    char *p = line;
    while (n < MAX_TOKENS) {
        while (*p == ' ' || *p == '\t') p++;
        if (!*p) break;
        words[n++] = p;
        while (*p && *p != ' ' && *p != '\t') p++;
        if (*p) *p++ = '\0';
    }
    return n;
}

// Words from..to-1 joined by single blanks.
void join_words(char **words, int from, int to, char *out, size_t size) {
    size_t n = 0;
    out[0] = '\0';
    for (int i = from; i < to; i++) {
        int w = snprintf(out + n, size - n, i > from ? " %s" : "%s", words[i]);
        if (w < 0 || size_t(w) >= size - n) break;
        n += size_t(w);
    }
}

// A decimal integer, the whole word; clamped into lo..hi.
bool read_number(const char *word, int64_t lo, int64_t hi, int64_t &out) {
    int64_t v;
    if (!read_integer(word, v)) return false;
    out = v < lo ? lo : v > hi ? hi : v;
    return true;
}

// ---- the position ----

// The position the GUI sent cannot be set up: whatever stands on the board
// now is not the GUI's position, and no move may be played for it.
void refuse_position() {
    position_refused = true;
    game_known = false;
}

void set_position(const char *base, const char *text, char **moves, int count) {
    static char joined[UCI_LINE_SIZE];
    join_words(moves, 0, count, joined, sizeof joined);
    size_t known = strlen(game_moves);
    bool same_game = game_known && game_chess960_changes == chess960_changes && strcmp(base, game_base) == 0 && strncmp(joined, game_moves, known) == 0 &&
                     (joined[known] == '\0' || joined[known] == ' ' || known == 0);
    position_set = true;
    position_refused = false;
    if (!setup_position(text)) {
        info_string("position refused: %s; go answers bestmove 0000 until the next position", echo_word(text));
        refuse_position();
        return;
    }
    if (!same_game) new_game();
    snprintf(game_base, sizeof game_base, "%s", base);
    game_known = true;
    game_chess960_changes = chess960_changes;
    // the history is trimmed before every move of a long list, the table
    // emptied once at the end
    int dropped = 0;
    for (int i = 0; i < count; i++) {
        Move list[MAX_MOVES];
        dropped += trim_history();
        int found = find_move(moves[i], list, generate_moves(list));
        if (found < 0 || !play_game_move(list[found])) {
            info_string("illegal move %s in position: position refused; go answers bestmove 0000 until the next "
                        "position", echo_word(moves[i]));
            refuse_position();
            return;
        }
    }
    if (trim_game_history() == 0 && dropped > 0) tt_clear();
    snprintf(game_moves, sizeof game_moves, "%s", joined);
}

Outcome on_position(char **words, int count) {
    if (count == 0) {
        info_string("position without startpos or fen: position unchanged");
        return STAY;
    }
    int moves_at = count;
    for (int i = 1; i < count; i++) {
        if (strcmp(words[i], "moves") == 0) {
            moves_at = i;
            break;
        }
    }
    int first_move = moves_at < count ? moves_at + 1 : count;
    if (strcmp(words[0], "startpos") == 0) {
        set_position("startpos", START_POSITION, words + first_move, count - first_move);
    } else if (strcmp(words[0], "fen") == 0 && moves_at > 1) {
        static char fen[UCI_LINE_SIZE];
        join_words(words, 1, moves_at, fen, sizeof fen);
        set_position(fen, fen, words + first_move, count - first_move);
    } else {
        info_string("position %s: expected startpos or fen FEN; position unchanged", echo_word(words[0]));
    }
    return STAY;
}

// ---- commands ----

Outcome do_nothing(char **, int) { return STAY; }

Outcome on_isready(char **, int) {
    printf("readyok\n");
    return STAY;
}

Outcome on_stop(char **, int) {
    // a stop while no search runs is no error: the GUI may not know the search has ended
    if (!searching) return STAY;
    stop_request = 1;
    wait_for_stop = false;
    return STAY;
}

Outcome on_ponderhit(char **, int) {
    if (!pondering) return STAY;
    pondering = false;
    wait_for_stop = go_infinite;
    if (in_root_search) ponder_hit();
    return STAY;
}

Outcome on_quit(char **, int) { return LEAVE; }

Outcome on_ucinewgame(char **, int) {
    new_game();
    game_known = false;
    return STAY;
}

// ---- options ----

// An option's value goes to the table of frontend/options.h; what its setter
// prints (the books' and the bitbases' status lines) comes as info strings.
const EngineOption *pending_option;
const char *pending_value;
bool pending_result;
char pending_reason[REASON_SIZE];

void apply_pending_option() {
    pending_result = apply_option(*pending_option, pending_value, IN_UCI, pending_reason);
}

const char *uci_type(OptionType type) {
    switch (type) {
    case OPTION_SPIN: return "spin";
    case OPTION_CHECK: return "check";
    case OPTION_BUTTON: return "button";
    default: return "string";
    }
}

Outcome on_uci(char **, int) {
    printf("id name %s\n", ENGINE_NAME);
    printf("id author the Kestrun developers\n");
    for (int i = 0; i < ENGINE_OPTION_COUNT; i++) {
        const EngineOption &o = ENGINE_OPTIONS[i];
        if (!(o.protocols & IN_UCI)) continue;
        const char *type = uci_type(o.type);
        if (o.type == OPTION_SPIN)
            printf("option name %s type %s default %d min %d max %d\n", o.name, type, o.current(), o.min, o.max);
        else if (o.type == OPTION_CHECK)
            printf("option name %s type %s default %s\n", o.name, type, o.current() ? "true" : "false");
        else if (o.type == OPTION_BUTTON)
            printf("option name %s type %s\n", o.name, type);
        else
            printf("option name %s type %s default %s\n", o.name, type,
                   o.current_text()[0] ? one_line_text(o.current_text()).c_str() : UCI_EMPTY_TEXT);
    }
    printf("uciok\n");
    return STAY;
}

// setoption name ID [value X]: the name and the value may hold blanks.
Outcome on_setoption(char **words, int count) {
    int value_at = count;
    for (int i = 1; i < count; i++) {
        if (strcmp(words[i], "value") == 0) {
            value_at = i;
            break;
        }
    }
    if (count < 2 || strcmp(words[0], "name") != 0 || value_at == 1) {
        info_string("setoption without a name: expected setoption name ID [value X]");
        return STAY;
    }
    static char name[UCI_LINE_SIZE], value[UCI_LINE_SIZE];
    join_words(words, 1, value_at, name, sizeof name);
    join_words(words, value_at < count ? value_at + 1 : count, count, value, sizeof value);
    const EngineOption *o = find_option(name, IN_UCI);
    if (!o) {
        info_string("unknown option %s", echo_word(name));
        return STAY;
    }
    if ((o->type == OPTION_SPIN || o->type == OPTION_CHECK) && !value[0]) {
        info_string("%s without a value: unchanged", o->name);
        return STAY;
    }
    pending_option = o;
    pending_value = value;
    as_info_strings(apply_pending_option);
    if (!pending_result) info_string("%s %s: %s", o->name, echo_word(value), pending_reason);
    return STAY;
}

// ---- go ----

bool is_go_word(const char *w) {
    static const char *const WORDS[] = {"wtime", "btime", "winc", "binc", "movestogo", "depth", "nodes",
                                        "movetime", "mate", "infinite", "ponder", "searchmoves"};
    for (const char *g : WORDS)
        if (strcmp(w, g) == 0) return true;
    return false;
}

// The search's mode for the limits of a go: a search without an end of its
// own (no clock, no time, no depth, no nodes) is an analysis: no book, no clock.
int go_mode(const SearchLimits &go, bool ponder) {
    if (ponder) return PONDER;
    if (go.infinite) return ANALYZE;
    const bool on_clock = go.move_time_ms != NO_LIMIT || go.time_ms[side] != NO_LIMIT;
    if (!on_clock && go.depth == NO_LIMIT && go.nodes == NO_LIMIT) return ANALYZE;
    return THINK;
}

}  // namespace

void read_go_limits(char **words, int count, SearchLimits &go) {
    go = SearchLimits();
    bool ponder = false, infinite = false;
    for (int i = 0; i < count; i++) {
        const char *w = words[i];
        if (strcmp(w, "infinite") == 0) {
            infinite = true;
            continue;
        }
        if (strcmp(w, "ponder") == 0) {
            ponder = true;
            continue;
        }
        if (strcmp(w, "searchmoves") == 0) {
            for (; i + 1 < count && !is_go_word(words[i + 1]); i++) {
                if (position_refused) continue;   // there is no position to find them in
                Move list[MAX_MOVES];
                int found = find_move(words[i + 1], list, generate_moves(list));
                if (found < 0) info_string("searchmoves: %s is no legal move here", echo_word(words[i + 1]));
                else if (go.search_moves_count < MAX_MOVES) go.search_moves[go.search_moves_count++] = list[found];
            }
            continue;
        }
        if (!is_go_word(w)) {
            info_string("go: unknown word %s", echo_word(w));
            continue;
        }
        int64_t v;
        // a negative number leaves no time, no depth or no nodes: 0
        if (i + 1 >= count || !read_number(words[i + 1], 0, MAX_CLOCK_MS, v)) {
            info_string("go: %s needs a number", w);
            continue;
        }
        i++;
        if (strcmp(w, "nodes") == 0 && read_number(words[i], 0, MAX_NODES, go.nodes)) continue;
        int n = int(v);
        if (strcmp(w, "wtime") == 0) go.time_ms[WHITE] = n;
        else if (strcmp(w, "btime") == 0) go.time_ms[BLACK] = n;
        else if (strcmp(w, "winc") == 0) go.increment_ms[WHITE] = n;
        else if (strcmp(w, "binc") == 0) go.increment_ms[BLACK] = n;
        else if (strcmp(w, "movestogo") == 0) go.moves_to_go = n;
        else if (strcmp(w, "depth") == 0) go.depth = n;
        else if (strcmp(w, "movetime") == 0) go.move_time_ms = n;
        else if (strcmp(w, "mate") == 0) go.mate = n;
    }
    go.infinite = infinite;
    go.overhead_ms = move_overhead_ms;
    go.analysis = uci_analyse_mode;
    go.multi_pv = multi_pv;
    go.keep_clock_reserve = true;
    go.mode = go_mode(go, ponder);
}

namespace {

// bestmove with the engine's answer, and the reply it expects as the move to
// ponder on when it has one.
void answer(const Move &best) {
    const EngineAnswer a = answer_to_search(best);
    if (is_no_move(a.move)) {
        printf("bestmove 0000\n");
        return;
    }
    char text[MOVE_TEXT_SIZE], reply[MOVE_TEXT_SIZE];
    move_text(a.move, text);
    if (is_no_move(a.reply)) {
        printf("bestmove %s\n", text);
        return;
    }
    move_text(a.reply, reply);
    printf("bestmove %s ponder %s\n", text, reply);
}

void wait_until_stopped();

Outcome on_go(char **words, int count) {
    if (!position_set) {
        info_string("go before any position: searching the start position");
        set_position("startpos", START_POSITION, nullptr, 0);
    }
    static SearchLimits go;
    read_go_limits(words, count, go);
    go_infinite = go.infinite;
    pondering = go.mode == PONDER;
    wait_for_stop = go.infinite || pondering;

    Move best = no_move;
    searching = true;
    if (position_refused) {
        info_string("no position: the last position command was refused");
    } else if (!has_legal_move()) {
        // mated or stalemated: the score says which
        printf("info depth 0 score %s\n", king_in_check() ? "mate 0" : "cp 0");
    } else {
        in_root_search = true;
        best = root_search(go);
        in_root_search = false;
    }
    if (wait_for_stop) wait_until_stopped();
    searching = false;
    pondering = false;
    if (position_refused) printf("bestmove 0000\n");
    else answer(best);
    return STAY;
}

// A handler gets the words after the command word.
using UciCommand = Command<Outcome (*)(char **words, int count)>;

const UciCommand COMMANDS[] = {
    {"uci", on_uci, false},
    {"debug", do_nothing, true},
    {"isready", on_isready, true},
    {"setoption", on_setoption, false},
    {"register", do_nothing, true},
    {"ucinewgame", on_ucinewgame, false},
    {"position", on_position, false},
    {"go", on_go, false},
    {"stop", on_stop, true},
    {"ponderhit", on_ponderhit, true},
    {"quit", on_quit, false},
};

// The command of a line and the index of its word: unknown words before it
// are passed over, as the protocol asks. nullptr when the line has none.
const UciCommand *find_command(char **words, int count, int &at) {
    for (at = 0; at < count; at++)
        if (const UciCommand *c = find_command(COMMANDS, words[at])) return c;
    return nullptr;
}

// Runs one line (cut into words in place). While a search runs, the caller
// passes only lines that needs_search_ended lets through.
Outcome run_line(char *line, bool cut) {
    static char *words[MAX_TOKENS];
    int count = split_words(line, words);
    if (count == 0) return STAY;
    if (cut) {
        int at;
        const UciCommand *c = find_command(words, count, at);
        if (c && c->run == on_position) {
            // the game's end is lost: the position on the board is an older one
            info_string("position line longer than %d characters refused; go answers bestmove 0000 until the next "
                        "position", UCI_LINE_SIZE - 1);
            refuse_position();
            position_set = true;
        } else {
            info_string("line longer than %d characters ignored", UCI_LINE_SIZE - 1);
        }
        return STAY;
    }
    int at;
    const UciCommand *c = find_command(words, count, at);
    if (!c) {
        info_string("unknown command %s", echo_word(words[0]));
        return STAY;
    }
    return c->run(words + at + 1, count - at - 1);
}

// Whether a line must wait for the search to end, judged on a copy.
bool needs_search_ended(const char *line) {
    static char copy[UCI_LINE_SIZE];
    static char *words[MAX_TOKENS];
    snprintf(copy, sizeof copy, "%s", line);
    int count = split_words(copy, words), at;
    const UciCommand *c = find_command(words, count, at);
    return c && !c->during_search;
}

// The search's look at the input, in every mode: isready, stop and ponderhit
// are answered at once; any other command stops the search and stays unread
// for the main loop, which then answers the go with bestmove and runs it.
int input_stops_uci_search(int) {
    static char line[UCI_LINE_SIZE];
    while (input_waiting()) {
        if (!peek_line(line, sizeof line)) return 1;   // end of input
        if (needs_search_ended(line)) return 1;
        bool cut = input_line_cut();
        read_line(line, sizeof line);
        run_line(line, cut);
        if (stop_request) return 1;
    }
    return 0;
}

// After a go infinite or go ponder search has ended by itself: bestmove waits
// for stop or ponderhit. A line that needs the search ended (quit, position,
// go...) ends the wait as well and is kept for the main loop.
void wait_until_stopped() {
    while (wait_for_stop) {
        if (!read_line(pending_line, sizeof pending_line)) break;   // end of input: the main loop leaves
        bool cut = input_line_cut();
        if (!cut && needs_search_ended(pending_line)) {
            line_pending = true;
            break;
        }
        run_line(pending_line, cut);
    }
    wait_for_stop = false;
}

}  // namespace

void run_uci() {
    setvbuf(stdout, nullptr, _IONBF, 0);
    search_report = &UCI_REPORT;
    input_stops_search = input_stops_uci_search;
    set_variant(VARIANT_NORMAL);
    // a session starts without a game, in ordinary chess
    uci_chess960 = 0;
    position_set = game_known = position_refused = line_pending = false;
    game_moves[0] = '\0';
    char none[1] = "";
    char *no_words[1] = {none};
    on_uci(no_words, 0);
    if (own_book) as_info_strings(load_own_books);
    as_info_strings(load_bitbases);
    as_info_strings(load_syzygy);
    printf("info string %s\n", one_line_text(files_in_use().c_str()).c_str());

    static char line[UCI_LINE_SIZE];
    for (;;) {
        // a line the wait for stop read comes first
        bool cut = false;
        if (line_pending) {
            line_pending = false;
            snprintf(line, sizeof line, "%s", pending_line);
        } else if (read_line(line, sizeof line)) {
            cut = input_line_cut();
        } else {
            break;
        }
        if (run_line(line, cut) == LEAVE) break;
    }
    search_report = &XBOARD_REPORT;
}
