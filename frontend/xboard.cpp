#include "frontend/xboard.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "bitbases/egbb.h"
#include "bitbases/syzygy.h"
#include "board/base/number.h"
#include "board/base/text.h"
#include "board/base/units.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "board/variant.h"
#include "book/book.h"
#include "frontend/commands.h"
#include "frontend/config.h"
#include "frontend/engine_name.h"
#include "frontend/game.h"
#include "frontend/game_end.h"
#include "frontend/input.h"
#include "frontend/options.h"
#include "frontend/xboard_report.h"
#include "search/ordering.h"
#include "search/root.h"
#include "search/threads.h"
#include "search/timecontrol.h"

int ponder_enabled;    // set by hard, cleared by easy
int ponder_pending;    // set by each engine move, cleared after one ponder search, by analyze and by a new game
Move hint_move;        // for the hint command; cleared whenever the position changes
char ics_host[256];    // what the ics command named

constexpr int MAX_CLOCK_SECONDS = UNLIMITED_TIME_MS / MS_PER_SECOND;
constexpr int MAX_CLOCK_CENTISECONDS = INT_MAX / MS_PER_CENTISECOND;
// Each of the four setboard fields holds at most 79 characters: a legal
// placement can need 71 (32 men, no two empty squares side by side).
constexpr int SETBOARD_FIELD_SIZE = 80;
constexpr int SETBOARD_FIELDS = 4;

namespace {

char position_text[SETBOARD_FIELDS * SETBOARD_FIELD_SIZE];   // what new and setboard hand to the setup
bool analyzing;            // between analyze and exit
bool analysis_pending;     // the position under analysis has not been searched to the end yet
bool position_refused;     // the last setboard was no legal position: every move is refused until new or setboard

// The clock as the GUI's commands leave it. The last of st, sd and time
// decides what the engine's moves search with; level sets the control that
// time commands are planned with.
LevelClock level_clock;
SearchLimits clock_limits;     // of the last st, sd or time: without the clocks themselves
bool clock_reported;           // the last of them was time: the engine's clock below counts
bool level_unplanned;          // it came while the engine played neither side: planned when it moves
int trimmed_plies;             // plies of the game before the first record the history still holds
int engine_clock_ms;           // the last time command
int opponent_clock_ms = NO_LIMIT;   // the last otim command
int nodes_per_second;          // nps: the engine's clock runs on nodes; 0 for the wall clock

// Before any clock command (a GUI that sends new and go only) the engine
// thinks as after st 5: five seconds a move at most.
constexpr int DEFAULT_TIME_PER_MOVE_MS = 5000;

// Lines that arrived while the engine thought on its move and wait for the
// move to be played: ping (whose pong must follow the move), clock reports,
// moves and anything else that needs the position as it is between moves.
constexpr int MAX_DEFERRED_LINES = 32;
char deferred_lines[MAX_DEFERRED_LINES][INPUT_LINE_SIZE];
int deferred_first, deferred_count;
bool move_abandoned;   // a command that ends the game or takes the engine off it came while it thought


// The number that follows the command word, brought into [low, high]; a
// number past what an int holds counts as the nearer end, never as its low
// bits. Anything after the digits is passed over ("st 2.5" is 2 seconds).
// False, value unchanged, when no number follows.
bool number_after_word(const char *line, int low, int high, int &value) {
    int64_t v;
    if (!read_leading_integer(after_word(line), v)) return false;
    value = clamp_to_int(v, low, high);
    return true;
}

void print_square(int sq) { printf("%c%d", 'a' + file_of(sq), 8 - row_of(sq)); }

// Coordinate text with the promotion letter or a blank as fifth character.
void print_coordinates(const Move &m) {
    static const char PROMOTION_LETTER[9] = {' ', ' ', ' ', ' ', ' ', 'q', 'r', 'b', 'n'};
    print_square(m.from);
    print_square(m.to);
    putchar(m.type >= 0 && m.type <= MOVE_PROMO_N ? PROMOTION_LETTER[m.type] : ' ');
}

void print_engine_move(const Move &m) {
    if (game_variant == VARIANT_FISCHERANDOM && m.type == MOVE_CASTLE) {
        printf(m.to == G1 || m.to == G8 ? "move O-O\n" : "move O-O-O\n");
        return;
    }
    printf("move ");
    print_coordinates(m);
    printf("\n");
}

// set_up_new_game, and no ponder search left pending from the game before.
bool begin_game(const char *text) {
    if (!set_up_new_game(text)) return false;
    ponder_pending = 0;
    trimmed_plies = 0;
    return true;
}

// The game's history starts again from the position on the board.
void restart_history() {
    forget_game_history();
    trimmed_plies = 0;
}

// The plies of the game so far, also those trimmed from the history.
int game_plies() { return history_count + trimmed_plies; }

// What the engine's searches in the game are asked for: the last clock
// command, with the clocks by the colour the engine now plays.
SearchLimits search_limits(int mode) {
    if (mode == THINK && level_unplanned) {
        // The clock was reported while the engine played neither side (force
        // mode, an analysis): it is planned now, for the side it moves for,
        // on the moves that side has made.
        plan_level(level_clock, clock_limits, game_plies() / 2);
        level_unplanned = false;
    }
    SearchLimits limits = clock_limits;
    limits.mode = mode;
    if (clock_reported) {
        limits.time_ms[side] = engine_clock_ms;
        limits.time_ms[1 - side] = opponent_clock_ms;
    }
    limits.node_rate = nodes_per_second;
    limits.overhead_ms = move_overhead_ms;
    limits.multi_pv = multi_pv;
    return limits;
}

// The root moves the GUI has taken out of the search with exclude, until the
// position changes or include all.
Move excluded_moves[MAX_MOVES];
int excluded_count;

bool is_excluded(const Move &m) {
    for (int i = 0; i < excluded_count; i++)
        if (same_move(excluded_moves[i], m)) return true;
    return false;
}

// The legal moves left after the exclusions become the only root moves of
// the search. False when the GUI has excluded every one of them: the count
// is then 0, and every move is searched.
bool restrict_root_moves(SearchLimits &limits) {
    limits.search_moves_count = 0;
    if (excluded_count == 0) return true;
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    for (int i = 0; i < count; i++)
        if (!is_excluded(list[i]) && try_move(list[i])) limits.search_moves[limits.search_moves_count++] = list[i];
    return limits.search_moves_count > 0;
}

// Something changed the position: the last search's expectations and the
// GUI's exclusions are void, and an analysis starts over on the new position.
void position_changed() {
    hint_move = no_move;
    excluded_count = 0;
    if (analyzing) analysis_pending = true;
}

// After a user move or an unrecognised word: the result line if the game has
// ended, and then the engine stops playing. Not while analysing, where the GUI
// steps through moves freely and takes them back with undo.
void judge_after_user() {
    if (position_refused || analyzing) return;
    Move list[MAX_MOVES];
    int count = generate_moves(list);
    check_game_end(count, list);
    if (game_over) {
        computer_side = EMPTY;
        restart_history();
    }
}

void user_move(const char *word, int from, int to, int type) {
    if (position_refused) {
        printf("Illegal move: %s\n", word);
        return;
    }
    Move list[MAX_MOVES];
    int count = generate_moves(list);
    if (from < 0 || to < 0 || play_legal(list, count, Move{from, to, type, 0}) < 0) printf("Illegal move: %s\n", word);
    else position_changed();
    judge_after_user();
}

void castle(const char *word, int white_to, int black_to) {
    if (side == WHITE) user_move(word, white_king_sq, white_to, MOVE_CASTLE);
    else user_move(word, black_king_sq, black_to, MOVE_CASTLE);
}

// After a ponder search or an analysis the hint is the move the search found
// for the side to move, when it found one.
void remember_found_move(const Move &best) {
    const EngineAnswer answer = answer_to_search(best);
    hint_move = answer.searched ? answer.move : no_move;
}

// Engine move: the search's answer (answer_to_search), and the reply it
// expects as the hint; without any legal move the result is announced and
// the engine leaves the game.
void engine_move() {
    Move list[MAX_MOVES];
    int count = generate_moves(list);
    if (first_legal(list, count) < 0) {
        check_game_end(count, list);
        computer_side = EMPTY;
        return;
    }
    static SearchLimits limits;
    limits = search_limits(THINK);
    move_abandoned = false;
    // a move must come: with every one excluded no root move is held back
    restrict_root_moves(limits);
    Move best = root_search(limits);
    if (move_abandoned) {
        // force, new, result, undo, setboard, quit...: the command waiting
        // is read next, and the move is not played
        hint_move = no_move;
        return;
    }
    excluded_count = 0;
    const EngineAnswer answer = answer_to_search(best);
    hint_move = answer.reply;
    play_game_move(answer.move);
    print_engine_move(answer.move);
    count = generate_moves(list);
    check_game_end(count, list);
    ponder_pending = 1;
}

// One search on the opponent's time; it stops as soon as a line arrives.
void ponder() {
    ponder_pending = 0;
    if (position_refused || game_over || !has_legal_move()) return;
    static SearchLimits limits;
    limits = search_limits(PONDER);
    Move best = root_search(limits);
    remember_found_move(best);
}

void analyse() {
    if (position_refused || !has_legal_move()) {
        analysis_pending = false;
        return;
    }
    // no clock and no depth: until exit or the deepest iteration; the clock
    // commands of the game are kept for its moves
    static SearchLimits limits;
    limits = SearchLimits();
    limits.mode = ANALYZE;
    limits.infinite = true;
    limits.multi_pv = multi_pv;
    // with every move excluded there is nothing to analyse until one is included again
    if (!restrict_root_moves(limits)) {
        analysis_pending = false;
        return;
    }
    Move best = root_search(limits);
    remember_found_move(best);
    // stopped by a waiting line: analyse again once that line has been handled
    analysis_pending = stop_request == 1;
}

// Before each command and search. The moves of the time control are counted
// on the game's plies, the trimmed ones included.
void keep_history_room() { trimmed_plies += trim_game_history(); }

// ---- command handlers ----

Outcome do_nothing(const char *) { return STAY; }

// feature option="NAME -TYPE ..." for each setting of the option table
// offered to xboard, with the value in force.
void announce_option(const EngineOption &o) {
    switch (o.type) {
    case OPTION_SPIN:
        printf("feature option=\"%s -spin %d %d %d\"\n", o.name, o.current(), o.min, o.max);
        break;
    case OPTION_CHECK:
        printf("feature option=\"%s -check %d\"\n", o.name, o.current() ? 1 : 0);
        break;
    case OPTION_BUTTON:
        printf("feature option=\"%s -button\"\n", o.name);
        break;
    case OPTION_STRING:
    case OPTION_FILE:
    case OPTION_FOLDER: {
        const char *type = o.type == OPTION_FILE ? "file" : o.type == OPTION_FOLDER ? "path" : "string";
        // a name with a double quote or a line feed in it would end the feature line
        printf("feature option=\"%s -%s %s\"\n", o.name, type, one_line_text(o.current_text(), true).c_str());
        break;
    }
    }
}

Outcome on_protover(const char *) {
    printf("feature myname=\"%s\" ping=1 setboard=1 playother=1 draw=0 sigint=0 sigterm=0 "
           "variants=\"normal,nocastle,fischerandom\" colors=0 ics=1 smp=1 analyze=1 memory=1 egt=\"gaviota,syzygy\" nps=1 "
           "exclude=1\n",
           ENGINE_NAME);
    for (int i = 0; i < ENGINE_OPTION_COUNT; i++)
        if (ENGINE_OPTIONS[i].protocols & IN_XBOARD) announce_option(ENGINE_OPTIONS[i]);
    printf("feature done=1\n");
    return STAY;
}

// The reply to a setting the engine cannot take: xboard's error line, with
// the reason (which may name a file) and the command as it came.
void refuse(const char *reason, const char *line) { printf("Error (%s): %s\n", one_line_text(reason).c_str(), line); }

// A line longer than the room for it is refused whole: obeyed cut short, it
// could name another book or folder than the GUI's.
void refuse_long_line(const char *line) {
    char reason[REASON_SIZE];
    snprintf(reason, sizeof reason, "line longer than %d characters", INPUT_LINE_SIZE - 1);
    refuse(reason, echo_word(line));
}

// option NAME=VALUE, or option NAME for a button.
Outcome on_option(const char *line) {
    const char *p = line + strlen("option");
    p += strspn(p, " \t");
    char name[INPUT_LINE_SIZE];
    const char *equals = strchr(p, '=');
    size_t n = equals ? size_t(equals - p) : strlen(p);
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t')) n--;
    memcpy(name, p, n);
    name[n] = '\0';
    const char *value = equals ? equals + 1 : "";
    const EngineOption *o = name[0] ? find_option(name, IN_XBOARD) : nullptr;
    if (!o) {
        refuse("unknown option", line);
        return STAY;
    }
    if (!equals && o->type != OPTION_BUTTON) {
        refuse("no value", line);
        return STAY;
    }
    char reason[REASON_SIZE];
    if (!apply_option(*o, value, IN_XBOARD, reason)) refuse(reason, line);
    return STAY;
}

// memory N: every table together within N megabytes.
Outcome on_memory(const char *line) {
    int64_t megabytes;
    const char *end = read_leading_integer(after_word(line), megabytes);
    char reason[REASON_SIZE];
    if (!end || end[strspn(end, " \t")]) refuse("expected memory N, N in megabytes", line);
    else if (!set_memory(clamp_to_int(megabytes, INT_MIN, INT_MAX), reason)) refuse(reason, line);
    return STAY;
}

// egtpath gaviota DIR, egtpath syzygy DIR: the folder of the endgame tables
// (the rest of the line, blanks included; for Syzygy tables also several
// folders separated by ':').
Outcome on_egtpath(const char *line) {
    char kind[INPUT_LINE_SIZE];
    const char *folder = after_word(after_word(line));
    folder += strspn(folder, " \t");
    const bool named = read_word(after_word(line), kind, sizeof kind);
    if (named && strcmp(kind, "syzygy") == 0) {
        char reason[REASON_SIZE];
        if (!*folder) refuse("expected egtpath syzygy FOLDER", line);
        else if (!set_syzygy_path(folder, reason)) refuse(reason, line);
        return STAY;
    }
    if (!named || !*folder) {
        refuse("expected egtpath gaviota FOLDER", line);
        return STAY;
    }
    if (strcmp(kind, "gaviota") != 0) {
        refuse("only gaviota and syzygy tables are known", line);
        return STAY;
    }
    char reason[REASON_SIZE];
    if (!set_tables_folder(folder, reason)) refuse(reason, line);
    return STAY;
}

Outcome on_new(const char *) {
    set_variant(VARIANT_NORMAL);
    snprintf(position_text, sizeof position_text, "%s", START_POSITION);
    begin_game(position_text);
    position_refused = false;
    computer_side = BLACK;
    nodes_per_second = 0;
    position_changed();
    return STAY;
}

Outcome on_variant(const char *line) {
    char word[INPUT_LINE_SIZE];
    if (read_word(after_word(line), word, sizeof word)) set_variant_name(word);
    return STAY;
}

Outcome on_quit(const char *) { return LEAVE; }

Outcome on_go(const char *) {
    computer_side = side;
    return STAY;
}

Outcome on_force(const char *) {
    computer_side = EMPTY;
    return STAY;
}

Outcome on_playother(const char *) {
    computer_side = 1 - side;
    return STAY;
}

// white and black: the side to move changes with the history forgotten
// (give_move_to), the plies trimmed from it with it; a change that would
// leave the king of the side not to move in check is not made.
void set_side_to_move(int s) {
    if (side == s || !give_move_to(s)) return;
    restart_history();
    position_changed();
}

Outcome on_white(const char *) {
    set_side_to_move(WHITE);
    computer_side = BLACK;
    return STAY;
}

Outcome on_black(const char *) {
    set_side_to_move(BLACK);
    computer_side = WHITE;
    return STAY;
}

// level MPS BASE INC. The increment is read as whole seconds: xboard's
// fractional increments ("0.1") count as 0, so the engine then plans as for a
// game on one clock and never leans on an increment smaller than a second.
Outcome on_level(const char *line) {
    int moves;
    if (!number_after_word(line, 0, GAME_HISTORY_SIZE, moves)) return STAY;
    level_clock.moves_per_control = moves;
    level_clock.level_moves = moves;
    // the base time ("5" or "2:30") is not planned with; the increment follows it
    const char *base = after_word(after_word(line));
    int increment;
    if (number_after_word(base, -MAX_CLOCK_SECONDS, MAX_CLOCK_SECONDS, increment))
        level_clock.increment_ms = increment * MS_PER_SECOND;
    return STAY;
}

// st N: at most N seconds a move; a steady score ends the search at half of it.
Outcome on_st(const char *line) {
    int seconds;
    if (!number_after_word(line, 0, MAX_CLOCK_SECONDS, seconds)) return STAY;
    clock_limits = SearchLimits();
    clock_limits.time_per_move_ms = seconds * MS_PER_SECOND;
    clock_reported = false;
    level_unplanned = false;
    return STAY;
}

// sd N: N iterations, with no clock.
Outcome on_sd(const char *line) {
    int depth;
    if (!number_after_word(line, 0, MAX_ITERATION, depth)) return STAY;
    clock_limits = SearchLimits();
    clock_limits.depth = depth;
    clock_reported = false;
    level_unplanned = false;
    return STAY;
}

// time N: the engine's clock in centiseconds, planned by the level in force.
Outcome on_time(const char *line) {
    int centiseconds;
    if (!number_after_word(line, 0, MAX_CLOCK_CENTISECONDS, centiseconds)) return STAY;
    clock_limits = SearchLimits();
    // xboard reports the clocks before it passes on the opponent's move: the
    // engine as White has then made one more move than the plies give
    level_unplanned = computer_side == EMPTY;
    if (!level_unplanned) plan_level(level_clock, clock_limits, game_plies() / 2 + (computer_side == WHITE ? 1 : 0));
    engine_clock_ms = centiseconds * MS_PER_CENTISECOND;
    clock_reported = true;
    return STAY;
}

// nps N: N nodes count as a second of the engine's clock, until the next new.
Outcome on_nps(const char *line) {
    int rate;
    if (number_after_word(line, 0, INT_MAX, rate)) nodes_per_second = rate;
    return STAY;
}

Outcome on_otim(const char *line) {
    int centiseconds;
    if (number_after_word(line, 0, MAX_CLOCK_CENTISECONDS, centiseconds))
        opponent_clock_ms = centiseconds * MS_PER_CENTISECOND;
    return STAY;
}

Outcome on_stop(const char *) {
    if (search_mode == THINK) stop_request = 1;
    return STAY;
}

// The GUI matches pong to its ping by the number, so it goes back exactly as
// it came, whatever its size; a ping without a number is refused.
bool is_integer_text(const char *w) {
    if (*w == '-' || *w == '+') w++;
    if (!*w) return false;
    for (; *w; w++)
        if (*w < '0' || *w > '9') return false;
    return true;
}

Outcome on_ping(const char *line) {
    char number[INPUT_LINE_SIZE];
    if (read_word(after_word(line), number, sizeof number) && is_integer_text(number)) printf("pong %s\n", number);
    else printf("Error (bad ping number): %s\n", line);
    return STAY;
}

Outcome on_result(const char *) {
    computer_side = EMPTY;
    restart_history();
    return STAY;
}

// setboard FEN: the four position fields (placement, side, castling,
// en-passant square), each at most 79 characters; the move counters are not read.
Outcome on_setboard(const char *line) {
    const char *p = line + strlen("setboard");
    char fields[SETBOARD_FIELDS][SETBOARD_FIELD_SIZE];
    int n = 0;
    bool fits = true;
    while (n < SETBOARD_FIELDS) {
        while (*p == ' ' || *p == '\t') p++;
        if (!*p) break;
        int len = 0;
        while (p[len] && p[len] != ' ' && p[len] != '\t') len++;
        if (len >= SETBOARD_FIELD_SIZE) fits = false;
        else {
            memcpy(fields[n], p, size_t(len));
            fields[n][len] = '\0';
        }
        p += len;
        n++;
    }
    position_text[0] = '\0';
    for (int i = 0; i < n && fits; i++) {
        if (i) strcat(position_text, " ");
        strcat(position_text, fields[i]);
    }
    position_changed();
    if (n == SETBOARD_FIELDS && fits && begin_game(position_text)) {
        position_refused = false;
        return STAY;
    }
    printf("tellusererror Illegal position\n");
    position_refused = true;
    computer_side = EMPTY;
    return STAY;
}

Outcome on_hint(const char *) {
    if (is_no_move(hint_move) || position_refused || !is_legal_move(hint_move)) return STAY;
    printf("Hint: ");
    print_coordinates(hint_move);
    printf("\n");
    return STAY;
}

Outcome on_undo(const char *) {
    if (history_count > 0) {
        take_back_game_move();
        position_changed();
    }
    return STAY;
}

Outcome on_remove(const char *) {
    if (history_count > 1) {
        take_back_game_move();
        take_back_game_move();
        position_changed();
    }
    return STAY;
}

// cores N: the threads the search may use (xboard sends it because of smp=1).
Outcome on_cores(const char *line) {
    int64_t n;
    if (!read_leading_integer(after_word(line), n)) return STAY;
    char reason[REASON_SIZE];
    if (n < INT_MIN || n > INT_MAX) {
        // no count of cores: one that wrapped round would start a few threads
        snprintf(reason, sizeof reason, "expected 1 to %d threads; keeping %d", MAX_THREADS, search_thread_count());
        refuse(reason, line);
    } else if (!change_threads(int(n), reason)) {
        refuse(reason, line);
    }
    return STAY;
}

Outcome on_hard(const char *) {
    ponder_enabled = 1;
    return STAY;
}

Outcome on_easy(const char *) {
    ponder_enabled = 0;
    return STAY;
}

Outcome on_analyze(const char *) {
    analyzing = true;
    analysis_pending = true;
    ponder_pending = 0;
    computer_side = EMPTY;
    return STAY;
}

Outcome on_exit(const char *) {
    analyzing = false;
    analysis_pending = false;
    return STAY;
}

Outcome on_ics(const char *line) {
    char word[INPUT_LINE_SIZE];
    if (read_word(after_word(line), word, sizeof word))
        snprintf(ics_host, sizeof ics_host, "%.*s", int(sizeof ics_host) - 1, word);
    return STAY;
}

Outcome on_king_side_castle(const char *) {
    castle("O-O", G1, G8);
    return STAY;
}

Outcome on_queen_side_castle(const char *) {
    castle("O-O-O", C1, C8);
    return STAY;
}

bool is_coordinate_move(const char *w) {
    return w[0] >= 'a' && w[0] <= 'h' && w[1] >= '0' && w[1] <= '9' && w[2] >= 'a' && w[2] <= 'h' &&
           w[3] >= '0' && w[3] <= '9';
}

bool is_promotion_letter(char c) { return c && strchr("qrbnQRBN", c); }

// The squares and type of a coordinate move's text; from and to are -1 for
// a text that is not a whole move.
Move read_coordinates(const char *word) {
    int from = square_from_text(word);
    int to = square_from_text(word + 2);
    int type = from < 0 || to < 0 ? 0 : move_type_from_text(from, to, word);
    // the squares, and a promotion letter only where the move promotes
    bool promotes = is_promotion(type);
    size_t length = strlen(word);
    bool whole = length == 4 || (length == 5 && is_promotion_letter(word[4]) && promotes);
    if (!whole) from = to = -1;
    return Move{from, to, type ? type : MOVE_NORMAL, 0};
}

void on_other_word(const char *word) {
    if (is_coordinate_move(word)) {
        Move m = read_coordinates(word);
        user_move(word, m.from, m.to, m.type);
        return;
    }
    printf("Error (unknown command): %s\n", word);
    judge_after_user();
}

// exclude MOVE | all, include MOVE | all: the root moves an analysis (or the
// next search) considers. A move is named in coordinates, or as O-O / O-O-O.
void change_exclusions(const char *line, bool exclude) {
    char word[INPUT_LINE_SIZE];
    if (!read_word(after_word(line), word, sizeof word)) {
        printf("Error (expected a move or all): %s\n", line);
        return;
    }
    Move list[MAX_MOVES];
    const int count = generate_moves(list);
    if (strcmp(word, "all") == 0) {
        excluded_count = 0;
        if (exclude)
            for (int i = 0; i < count; i++)
                if (try_move(list[i])) excluded_moves[excluded_count++] = list[i];
    } else {
        Move named = {-1, -1, MOVE_NORMAL, 0};
        if (strcmp(word, "O-O") == 0 || strcmp(word, "O-O-O") == 0) {
            const bool king_side = word[3] == '\0';
            named = Move{side == WHITE ? white_king_sq : black_king_sq,
                         side == WHITE ? (king_side ? G1 : C1) : (king_side ? G8 : C8), MOVE_CASTLE, 0};
        } else if (is_coordinate_move(word)) {
            named = read_coordinates(word);
        }
        const int found = named.from < 0 ? -1 : find_legal(list, count, named);
        if (found < 0) {
            printf("Error (illegal move): %s\n", line);
            return;
        }
        const Move &m = list[found];
        if (exclude && !is_excluded(m)) {
            excluded_moves[excluded_count++] = m;
        } else if (!exclude) {
            for (int i = 0; i < excluded_count; i++)
                if (same_move(excluded_moves[i], m)) excluded_moves[i--] = excluded_moves[--excluded_count];
        }
    }
    if (analyzing) analysis_pending = true;
}

Outcome on_exclude(const char *line) {
    change_exclusions(line, true);
    return STAY;
}

Outcome on_include(const char *line) {
    change_exclusions(line, false);
    return STAY;
}

const Command<LineHandler> COMMANDS[] = {
    {"protover", on_protover},
    {"accepted", do_nothing},
    // A GUI's answer to a feature needs none: an echo such as "feature
    // rejected" is no feature command, and some GUIs loop forever on a
    // feature line without "="
    {"rejected", do_nothing},
    {"xboard", do_nothing},
    {"new", on_new},
    {"variant", on_variant},
    {"quit", on_quit},
    {"random", do_nothing},
    {"go", on_go},
    {"force", on_force},
    {"playother", on_playother},
    {"white", on_white},
    {"black", on_black},
    {"level", on_level},
    {"st", on_st},
    {"sd", on_sd},
    {"time", on_time},
    {"otim", on_otim},
    {"nps", on_nps},
    {"usermove", do_nothing},   // not asked for: moves arrive bare
    {"?", on_stop},
    {"ping", on_ping},
    {"draw", do_nothing},
    {"result", on_result},
    {"setboard", on_setboard},
    {"edit", do_nothing},
    {"hint", on_hint},
    {"bk", do_nothing},
    {"undo", on_undo},
    {"remove", on_remove},
    {"cores", on_cores},
    {"memory", on_memory},
    {"egtpath", on_egtpath},
    {"option", on_option},
    {"hard", on_hard},
    {"easy", on_easy},
    {"post", do_nothing},       // thinking lines are always printed
    {"nopost", do_nothing},
    {"analyze", on_analyze},
    {"exit", on_exit},
    {".", do_nothing},
    {"name", do_nothing},
    {"rating", do_nothing},
    {"ics", on_ics},
    {"exclude", on_exclude},
    {"include", on_include},
    {"computer", do_nothing},
    {"pause", do_nothing},
    {"resume", do_nothing},
    {"O-O", on_king_side_castle},
    {"O-O-O", on_queen_side_castle},
};

Outcome dispatch(const char *word, const char *line) {
    if (const Command<LineHandler> *c = find_command(COMMANDS, word)) return c->run(line);
    on_other_word(word);
    return STAY;
}

// What a line that arrives while the engine thinks on its move does to the
// search. The protocol asks a thinking engine to move at once on ?, and to
// answer force, new, result, quit and the commands that change the game
// without playing a move first.
enum ThinkingAnswer { GO_ON, RUN_NOW, DEFER, MOVE_NOW, ABANDON };

ThinkingAnswer answer_while_thinking(const char *word) {
    static const char *const RUN_NOW_WORDS[] = {"post", "nopost", "easy", "hard", ".", "random", "computer",
                                               "name", "rating", "accepted", "rejected", "xboard"};
    static const char *const ABANDON_WORDS[] = {"force", "new", "result", "undo", "remove", "setboard",
                                               "quit", "edit", "white", "black", "variant", "analyze"};
    if (!word[0]) return GO_ON;
    if (strcmp(word, "?") == 0) return MOVE_NOW;
    for (const char *w : RUN_NOW_WORDS)
        if (strcmp(word, w) == 0) return RUN_NOW;
    for (const char *w : ABANDON_WORDS)
        if (strcmp(word, w) == 0) return ABANDON;
    return DEFER;
}

int thinking_input_stops_search() {
    char line[INPUT_LINE_SIZE], word[INPUT_LINE_SIZE];
    while (input_waiting()) {
        // end of input (commands piped in): the move is played, and then the driver ends
        if (!peek_line(line, sizeof line)) return 0;
        if (input_line_cut()) {
            read_line(line, sizeof line);
            refuse_long_line(line);
            continue;
        }
        if (!read_word(line, word, sizeof word)) word[0] = '\0';
        switch (answer_while_thinking(word)) {
        case GO_ON:
            read_line(line, sizeof line);
            break;
        case RUN_NOW:
            read_line(line, sizeof line);
            dispatch(word, line + strspn(line, " \t"));
            break;
        case DEFER:
            if (deferred_count == MAX_DEFERRED_LINES) return 1;   // no room: move now, then read on
            read_line(deferred_lines[(deferred_first + deferred_count) % MAX_DEFERRED_LINES], INPUT_LINE_SIZE);
            deferred_count++;
            break;
        case MOVE_NOW:
            read_line(line, sizeof line);
            return 1;
        case ABANDON:
            move_abandoned = true;
            return 1;   // the line stays for the driver
        }
    }
    return 0;
}

// The next line for the driver: one that waited for the engine's move, else
// one from standard input. 0 at the end of input.
int next_line(char *line, int size) {
    if (deferred_count == 0) return read_line(line, size);
    snprintf(line, size_t(size), "%s", deferred_lines[deferred_first]);
    deferred_first = (deferred_first + 1) % MAX_DEFERRED_LINES;
    deferred_count--;
    return 1;
}

}  // namespace

// A line the analysis reads and drops: "." (the GUI asking for a status
// update, which the thinking lines already give) and blank lines.
static bool analysis_ignores(const char *line) {
    char word[INPUT_LINE_SIZE];
    if (!read_word(line, word, sizeof word)) return true;
    return strcmp(word, ".") == 0;
}

int xboard_input_stops_search(int mode) {
    if (mode == THINK) return thinking_input_stops_search();
    if (mode != PONDER && mode != ANALYZE) return 0;
    // Any line, or the end of input, ends pondering; the line stays for the driver.
    if (mode == PONDER) return input_waiting();
    char line[INPUT_LINE_SIZE];
    while (input_waiting()) {
        if (!peek_line(line, sizeof line)) return 1;   // end of input: nothing more to analyse for
        if (input_line_cut()) return 1;                // the driver refuses it
        if (!analysis_ignores(line)) return 1;         // a move, undo, new, setboard, exit...: the driver handles it
        read_line(line, sizeof line);
    }
    return 0;
}

void xboard_run_line(const char *line) {
    keep_history_room();
    char word[INPUT_LINE_SIZE];
    if (read_word(line, word, sizeof word)) dispatch(word, line + strspn(line, " \t"));
}

SearchLimits xboard_move_limits() { return search_limits(THINK); }

void run_xboard() {
    setvbuf(stdout, nullptr, _IONBF, 0);
    printf("feature done=0\n");
    // A GUI may send moves, go or analyze before its first new or setboard:
    // they find the start position, as after new.
    snprintf(position_text, sizeof position_text, "%s", START_POSITION);
    begin_game(position_text);
    input_stops_search = xboard_input_stops_search;
    search_report = &XBOARD_REPORT;
    load_own_books();
    load_bitbases();
    load_syzygy();
    printf("# %s\n", one_line_text(files_in_use().c_str()).c_str());
    analyzing = false;
    analysis_pending = false;
    position_refused = false;
    level_clock = LevelClock();
    clock_limits = SearchLimits();
    clock_limits.time_per_move_ms = DEFAULT_TIME_PER_MOVE_MS;
    clock_reported = false;
    level_unplanned = false;
    opponent_clock_ms = NO_LIMIT;
    nodes_per_second = 0;
    deferred_first = deferred_count = 0;
    move_abandoned = false;

    char line[INPUT_LINE_SIZE];
    for (;;) {
        fflush(stdout);
        keep_history_room();
        if (deferred_count > 0 || move_abandoned) {
            // the lines that waited for the engine's move come first, and
            // the one that took the move back
        } else if (analyzing) {
            if (analysis_pending && !input_waiting()) {
                analyse();
                continue;
            }
        } else if (side == computer_side && !position_refused) {
            engine_move();
            continue;
        } else if (ponder_enabled && ponder_pending) {
            ponder();
            continue;
        }
        const bool waited = deferred_count > 0;
        if (!next_line(line, sizeof line)) return;
        if (!waited) move_abandoned = false;   // the line that took the move back is read now
        if (!waited && input_line_cut()) {
            refuse_long_line(line);
            continue;
        }
        char word[INPUT_LINE_SIZE];
        if (!read_word(line, word, sizeof word)) continue;   // an empty line
        // handlers read their arguments after the word, from the line's first word on
        if (dispatch(word, line + strspn(line, " \t")) == LEAVE) return;
        if (analyzing) computer_side = EMPTY;   // analysis is force mode: the engine never moves on its own
    }
}
