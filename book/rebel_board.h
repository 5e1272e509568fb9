// The Rebel book's own board: its geometry, piece codes, keys and the playing
// of one move record. Shared by the loader (start-key check), the probe and
// the tools that write books.
#pragma once

#include <cstdint>

// Index = 10 x file + rank, file 0..7 for a..h, rank 1..8; ranks 0 and 9 of
// every file are borders.
constexpr int BOOK_BOARD_SIZE = 80;
constexpr int BOOK_FILE_STEP = 10;
constexpr int BOOK_FIRST_INDEX = 1;    // a1
constexpr int BOOK_LAST_INDEX = 78;    // h8

// Square codes: the position of the piece letter in BOOK_PIECE_LETTERS.
constexpr int BOOK_BORDER = 0;
constexpr int BOOK_EMPTY = 1;          // any code below BOOK_WHITE_PAWN is an empty square
constexpr int BOOK_WHITE_PAWN = 2;
constexpr int BOOK_WHITE_ROOK = 5;
constexpr int BOOK_WHITE_KING = 7;
constexpr int BOOK_BLACK_PAWN = 8;
constexpr int BOOK_BLACK_ROOK = 11;
constexpr int BOOK_BLACK_KING = 13;
constexpr int BOOK_CODES = 14;
constexpr const char *BOOK_PIECE_LETTERS = "??PNBRQKpnbrqk??";
constexpr int BOOK_BLACK_OFFSET = BOOK_BLACK_PAWN - BOOK_WHITE_PAWN;   // same piece, other colour

// The tables hold one word per code and index: 14 x 80 = 1120.
constexpr int RANDOM_TABLE_WORDS = BOOK_CODES * BOOK_BOARD_SIZE;
constexpr int RANDOM_TABLE_BYTES = 4 * RANDOM_TABLE_WORDS;

// The key of the initial position that every book line starts from. It is a
// fixed pair, not computed at run time; usable random tables give the start
// image exactly this key.
constexpr uint32_t START_KEY1 = 0x05035C45u;
constexpr uint32_t START_KEY2 = 0xF1B92B1Fu;

// A move record: from square in bits 0..5 of byte 0, to square in bits 0..5 of
// byte 1, squares numbered a1 = 0, h1 = 7, h8 = 63.
constexpr int RECORD_SQUARE_MASK = 0x3F;
constexpr int RECORD_LAST_ALTERNATIVE = 0x40;   // byte 0: no further alternative at this place
constexpr int RECORD_ENDS_LINE = 0x80;          // byte 0: the line ends with this move
constexpr int RECORD_SELECTABLE = 0xC0;         // byte 1: either bit lets the move be chosen
constexpr int RECORD_SELECTABLE_BIT = 0x80;     // the bit the book writer sets
constexpr unsigned char BOOK_END_BYTE = 0xFF;   // two of them at a record boundary end the data

extern uint32_t random1[RANDOM_TABLE_WORDS];
extern uint32_t random2[RANDOM_TABLE_WORDS];

struct BookKey {
    uint32_t key1;
    uint32_t key2;
};

inline bool operator==(const BookKey &a, const BookKey &b) { return a.key1 == b.key1 && a.key2 == b.key2; }

inline int book_index_of_record_square(int n) { return BOOK_FILE_STEP * (n & 7) + (n >> 3) + 1; }
inline int book_index_of_square(int sq) { return BOOK_FILE_STEP * (sq & 7) + 8 - (sq >> 3); }
inline int record_square_of_square(int sq) { return (sq & 7) + 8 * (7 - (sq >> 3)); }
inline int book_index_file(int index) { return index / BOOK_FILE_STEP; }
inline int book_index_rank(int index) { return index % BOOK_FILE_STEP; }
inline bool book_index_on_board(int index) {
    return index >= BOOK_FIRST_INDEX && index <= BOOK_LAST_INDEX && book_index_rank(index) >= 1 &&
           book_index_rank(index) <= 8;
}

// Borders 0, the standard initial position in book codes, every other square empty.
void set_book_start_image(unsigned char *board);

// The key of the start image computed from the tables; the loader checks it
// against the start key.
BookKey book_start_image_key();

// XOR of the table words of every square holding a piece (side to move not included).
BookKey book_board_key(const unsigned char *board);

// Plays a record's move from index `from` to index `to` on the board and
// updates the key: incrementally for ordinary moves, afresh after castling and
// en passant. Returns 0, with nothing changed, when the move cannot be played
// there (a castling rook or an en-passant pawn off the board): such a record
// comes only from a corrupt book.
int apply_book_record(unsigned char *board, BookKey &key, int from, int to);
