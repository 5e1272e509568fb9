#include "book/probe.h"

#include <cstdlib>
#include <cstring>

#include "board/movegen.h"
#include "board/moves.h"
#include "board/variant.h"
#include "book/load.h"

int book_miss_count;   // consecutive probes that found no candidate; reset by every new game
unsigned char book_board[BOOK_BOARD_SIZE];   // book codes by book index; kept between probes

namespace {

int platform_draw() { return rand(); }

constexpr int BOOK_SIDE_WHITE = 0;
constexpr int BOOK_SIDE_BLACK = 1;

constexpr int FIRST_WEIGHTS[3] = {8, 4, 2};
constexpr int LATER_WEIGHT = 1;
constexpr int WEIGHTED_CANDIDATES = 13;   // from the 14th on a candidate is never drawn
constexpr int DRAW_MODULUS = 9999;
constexpr int DRAW_MASK = 63;

constexpr char PIECE_LETTERS[2][6] = {{'p', 'n', 'b', 'r', 'q', 'k'}, {'P', 'N', 'B', 'R', 'Q', 'K'}};

struct Replay {
    BookKey position;
    int book_side;
    BookCandidates *out;
};

void add_candidate(BookCandidates &out, int from, int to) {
    for (int i = 0; i < out.count; i++)
        if (out.move[i].from == from && out.move[i].to == to) return;
    if (out.count == MAX_BOOK_CANDIDATES) return;   // more than any real position has: ignored
    out.move[out.count].from = from;
    out.move[out.count].to = to;
    out.count++;
}

// Plays a line from the initial position; the first time its key meets the
// position's, the move played there is the line's offer (if it may be chosen
// and it is the right side's move).
void replay_line(const BookRecord *line, int length, void *context) {
    Replay &replay = *(Replay *)context;
    set_book_start_image(book_board);
    BookKey key = {START_KEY1, START_KEY2};
    for (int j = 0; j < length; j++) {
        int from = book_index_of_record_square(line[j].byte0 & RECORD_SQUARE_MASK);
        int to = book_index_of_record_square(line[j].byte1 & RECORD_SQUARE_MASK);
        if (key == replay.position) {
            if ((line[j].byte1 & RECORD_SELECTABLE) && j % 2 == replay.book_side) add_candidate(*replay.out, from, to);
            return;
        }
        if (!apply_book_record(book_board, key, from, to)) return;   // a corrupt line: nothing more in it
    }
}

bool at_end(const unsigned char *buffer, long size, bool tournament, long p) {
    if (p + 1 >= size) return true;   // a buffer without its marker ends where it ends
    if (buffer[p] == BOOK_END_BYTE && buffer[p + 1] == BOOK_END_BYTE) return true;
    return tournament && p + 2 < size && buffer[p + 1] == BOOK_END_BYTE && buffer[p + 2] == BOOK_END_BYTE;
}

}  // namespace

int (*book_random)() = platform_draw;

void scan_book_lines(const unsigned char *buffer, long size, bool tournament, BookLineVisitor visit,
                     void *context) {
    if (!buffer) return;
    BookRecord line[MAX_BOOK_LINE];
    int place = 0;   // where the next record goes in the current line
    for (long p = 0; !at_end(buffer, size, tournament, p); p += 2) {
        BookRecord record = {buffer[p], buffer[p + 1]};
        // records beyond the room of a line are skipped until the line ends
        int length = MAX_BOOK_LINE;
        if (place < MAX_BOOK_LINE) {
            line[place] = record;
            length = place + 1;
        }
        if (!(record.byte0 & RECORD_ENDS_LINE)) {
            if (place < MAX_BOOK_LINE) place++;
            continue;
        }
        visit(line, length, context);
        // the next record replaces the deepest move that still has an alternative
        int k = length - 1;
        while (k >= 0 && (line[k].byte0 & RECORD_LAST_ALTERNATIVE)) k--;
        place = k < 0 ? 0 : k;
    }
}

void book_position_text(char *out) {
    int n = 0;
    for (int row = 0; row < 8; row++) {
        int run = 0;
        for (int file = 0; file < 8; file++) {
            int sq = 8 * row + file;
            if (piece[sq] == EMPTY) {
                run++;
                continue;
            }
            if (run) out[n++] = (char)('0' + run);
            run = 0;
            out[n++] = PIECE_LETTERS[colour[sq] == WHITE][piece[sq]];
        }
        if (run) out[n++] = (char)('0' + run);
        if (row < 7) out[n++] = '/';
    }
    out[n++] = ' ';
    out[n++] = side == WHITE ? 'w' : 'b';
    out[n++] = ' ';
    out[n] = '\0';
}

int read_book_position(const char *text, int &book_side) {
    for (int i = BOOK_FIRST_INDEX; i <= BOOK_LAST_INDEX; i++)
        if (book_board[i]) book_board[i] = BOOK_EMPTY;
    int count = 0;
    const char *p = text;
    while (count < 64) {
        char c = *p++;
        if (c == '\0') return 0;
        if (c == '/') continue;
        if (c >= '1' && c <= '8') {
            count += c - '0';
            continue;
        }
        const char *at = strchr(BOOK_PIECE_LETTERS + BOOK_WHITE_PAWN, c);
        if (!at || at - BOOK_PIECE_LETTERS >= BOOK_CODES) return 0;
        book_board[book_index_of_square(count)] = (unsigned char)(at - BOOK_PIECE_LETTERS);
        count++;
    }
    if (count != 64 || p[0] != ' ') return 0;   // a run of empty squares past h1 is no placement
    if (p[1] == 'w')
        book_side = BOOK_SIDE_WHITE;
    else if (p[1] == 'b')
        book_side = BOOK_SIDE_BLACK;
    else
        return 0;
    return 1;
}

void collect_candidates_from(const unsigned char *buffer, long size, bool tournament, const BookKey &position,
                             int book_side, BookCandidates &out) {
    Replay replay = {position, book_side, &out};
    scan_book_lines(buffer, size, tournament, replay_line, &replay);
}

void collect_book_candidates(const BookKey &position, int book_side, BookCandidates &out) {
    out.count = 0;
    if (tour_book) collect_candidates_from(tour_book, tour_book_size, true, position, book_side, out);
    if (out.count == 0) collect_candidates_from(main_book, main_book_size, false, position, book_side, out);
}

int book_candidate_weight(int index) {
    if (index < 3) return FIRST_WEIGHTS[index];
    return index < WEIGHTED_CANDIDATES ? LATER_WEIGHT : 0;
}

int choose_book_candidate(int count, int draw) {
    int r = (draw % DRAW_MODULUS) & DRAW_MASK;
    for (int i = 0;; i = (i + 1) % count) {
        r -= book_candidate_weight(i);
        if (r <= 0) return i;
    }
}

// The candidate is read like a move the user typed, and must be one of the
// generated moves and legal.
int book_candidate_move(const BookCandidate &candidate, Move *move) {
    char text[5] = {
        (char)('a' + book_index_file(candidate.from)), (char)('0' + book_index_rank(candidate.from)),
        (char)('a' + book_index_file(candidate.to)), (char)('0' + book_index_rank(candidate.to)), '\0'};
    int from = square_from_text(text);
    int to = square_from_text(text + 2);
    if (from < 0 || to < 0) return 0;
    int type = move_type_from_text(from, to, text);
    if (type == 0) type = MOVE_NORMAL;
    Move list[MAX_MOVES];
    const int found = find_legal(list, generate_moves(list), Move{from, to, type, 0});
    if (found < 0) return 0;
    *move = list[found];
    return 1;
}

int probe_rebel_book(Move *move) {
    if (game_variant != VARIANT_NORMAL) return 0;
    if (!book_loaded) return 0;
    if (book_miss_count >= BOOK_MISS_LIMIT) return 0;
    if (history_count >= BOOK_HISTORY_LIMIT) return 0;

    char text[BOOK_POSITION_TEXT_SIZE];
    book_position_text(text);
    book_state = BOOK_STATE_LOADED;
    int draw = book_random();
    int book_side = BOOK_SIDE_WHITE;
    if (!read_book_position(text, book_side)) {
        book_state = BOOK_STATE_NO_MAINBOOK;
        return 0;
    }
    BookKey position = book_board_key(book_board);
    BookCandidates candidates;
    collect_book_candidates(position, book_side, candidates);
    if (candidates.count == 0) {
        book_miss_count++;
        return 0;
    }
    int choice = choose_book_candidate(candidates.count, draw);
    book_miss_count = 0;
    return book_candidate_move(candidates.move[choice], move);
}
