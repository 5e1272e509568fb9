// Choosing a book move at the root: the current position is placed on the
// book's own board, every line of the book is replayed from the initial
// position, and the moves played from positions with the same key (and the
// same side to move) are the candidates.
#pragma once

#include "board/position.h"
#include "book/rebel_board.h"

constexpr int MAX_BOOK_LINE = 200;          // records of one line the probe holds
constexpr int MAX_BOOK_CANDIDATES = 100;
constexpr int BOOK_MISS_LIMIT = 3;          // probes in a row without a candidate silence the book
constexpr int BOOK_HISTORY_LIMIT = 60;      // no probing once the game has this many moves
constexpr int BOOK_POSITION_TEXT_SIZE = 96;

extern int book_miss_count;   // consecutive probes without a candidate
extern unsigned char book_board[BOOK_BOARD_SIZE];   // the probe's board in the book's geometry

// The draw that picks among the candidates: the platform's generator, seeded
// by the loader. Tests put a fixed draw here.
extern int (*book_random)();

struct BookRecord {
    unsigned char byte0;   // from square and the tree bits
    unsigned char byte1;   // to square and the selectable bits
};

struct BookCandidate {
    int from;   // book indices
    int to;
};

struct BookCandidates {
    int count;
    BookCandidate move[MAX_BOOK_CANDIDATES];
};

// Walks the depth-first tree of a book buffer and hands every complete line
// (records from the initial position) to `visit`. The tournament book also
// ends where a record's second byte and the next record's first byte are
// both 0xFF.
using BookLineVisitor = void (*)(const BookRecord *line, int length, void *context);
void scan_book_lines(const unsigned char *buffer, long size, bool tournament, BookLineVisitor visit,
                     void *context);

// The placement of the current position followed by " w " or " b ".
void book_position_text(char *out);

// Reads a position text onto book_board. Returns 0 for a malformed text, else
// 1 with the book's side to move (0 White, 1 Black).
int read_book_position(const char *text, int &book_side);

// Candidates of a position: the tournament book's when it has any, else the
// main book's.
void collect_book_candidates(const BookKey &position, int book_side, BookCandidates &out);
void collect_candidates_from(const unsigned char *buffer, long size, bool tournament, const BookKey &position,
                             int book_side, BookCandidates &out);

// Weights 8, 4, 2, then 1 for the 4th to 13th candidate, 0 after; the draw
// walks the list, cycling, until its weights use it up.
int book_candidate_weight(int index);
int choose_book_candidate(int count, int draw);

// The engine's move for a book candidate, when one of the generated moves fits
// and is legal.
int book_candidate_move(const BookCandidate &candidate, Move *move);

// Looks the current position up in the loaded book. Returns 1 and the move
// (one of the generated moves, already checked legal) when the book has one.
int probe_rebel_book(Move *move);
