// Polyglot opening books (.bin files): 16-byte entries sorted by a 64-bit
// position key, every number stored highest byte first. An entry is the key,
// a move, a weight (how much the move is worth playing) and a learning field
// this engine does not use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/position.h"

constexpr int POLYGLOT_ENTRY_BYTES = 16;
constexpr long MAX_POLYGLOT_FILE_BYTES = 1L << 30;   // 67 million entries, far more than any real book
constexpr int MAX_POLYGLOT_CANDIDATES = MAX_MOVES;   // entries of one position that a probe looks at

// The random numbers the key is made of, in four runs.
constexpr int POLYGLOT_PIECE_KEYS = 0;      // 64 x piece kind + 8 x rank + file, rank 0 = rank 1
constexpr int POLYGLOT_CASTLE_KEYS = 768;   // White short, White long, Black short, Black long
constexpr int POLYGLOT_EP_KEYS = 772;       // by file, a to h
constexpr int POLYGLOT_TURN_KEY = 780;      // White to move
constexpr int POLYGLOT_RANDOM_COUNT = 781;
extern const uint64_t POLYGLOT_RANDOM[POLYGLOT_RANDOM_COUNT];

// Outcome of reading a book.
constexpr int POLYGLOT_LOADED = 0;
constexpr int POLYGLOT_CANNOT_OPEN = 1;
constexpr int POLYGLOT_NOT_A_FILE = 2;      // a directory, a device, a pipe
constexpr int POLYGLOT_EMPTY = 3;
constexpr int POLYGLOT_BAD_SIZE = 4;        // not a whole number of entries
constexpr int POLYGLOT_TOO_LARGE = 5;
constexpr int POLYGLOT_SHORT_READ = 6;      // fewer bytes than the file's size
constexpr int POLYGLOT_NO_MEMORY = 7;

struct PolyglotEntry {
    uint64_t key;
    uint16_t move;     // to file, to rank, from file, from rank (3 bits each), promotion piece
    uint16_t weight;   // 0: never played
    uint32_t learn;
};

struct PolyglotBook {
    PolyglotEntry *entries;   // ascending keys; null when there is no book
    long count;
    bool sorted_on_load;      // the file's entries were out of order
};

// The book the engine plays from: empty unless own book is on and a file is named.
extern PolyglotBook polyglot_book;

// The draw of the weighted choice: the platform's generator, seeded by the
// Rebel book loader. Tests put a fixed draw here.
extern uint64_t (*polyglot_random)();

// Makes `book` hold the entries of a buffer (copied; the buffer may go). An
// empty buffer or one that is not a whole number of entries leaves `book`
// empty and says so; entries out of order are sorted, a position's entries
// keeping their order. Returns one of the outcomes above.
int polyglot_book_from_bytes(const unsigned char *data, size_t size, PolyglotBook &book);

// The same from a file, which must be a regular file of at most
// MAX_POLYGLOT_FILE_BYTES.
int read_polyglot_file(const char *name, PolyglotBook &book);

void free_polyglot_book(PolyglotBook &book);

// Why a book could not be read, in a few words ("is a directory or a device").
const char *polyglot_outcome_text(int outcome);

// Reads the named file into polyglot_book and prints one line with the outcome;
// an empty name means no Polyglot book and prints nothing.
void load_polyglot_book(const char *name);

// The Polyglot key of the current position. En passant counts only when a
// pawn of the side to move stands beside the pawn that has just made its
// double step; castling rights count as the four standard ones.
uint64_t polyglot_key();

// Index of the first entry with the key (or of the first larger key: count
// when there is none) and the number of entries with the key.
long polyglot_first_entry(const PolyglotBook &book, uint64_t key, long &entries);

// The engine's move for a move field in the current position: 1 when it names
// one of the generated moves and that move is legal. Castling is written as
// the king taking its own rook, in ordinary chess and Chess960 alike.
int polyglot_move(uint16_t code, Move *move);

struct PolyglotCandidate {
    uint16_t code;   // the move field as stored
    int weight;
    int legal;       // 1 when `move` is the legal move it names
    Move move;
};

// The entries of the current position, in book order (at most
// MAX_POLYGLOT_CANDIDATES), each with its decoded move.
int polyglot_candidates(const PolyglotBook &book, PolyglotCandidate *out);

// The candidate to play, or -1 when no legal one has a weight. Weighted: the
// chance of a move is its weight over the sum of the legal moves' weights,
// `draw` picking the point on that sum. Heaviest: the largest weight, the
// first of equals.
int choose_polyglot_candidate(const PolyglotCandidate *list, int count, bool heaviest, uint64_t draw);

// The book move of the current position from polyglot_book, the heaviest or
// a weighted draw: 1 when there is one.
int probe_polyglot_book(Move *move, bool heaviest);
