// Loading the Rebel book files: two random tables and one or two books of
// two-byte move records, all held in memory for the probe at the root.
#pragma once

#include "book/rebel_board.h"

// book_state after a load
constexpr int BOOK_STATE_LOADED = 0;
constexpr int BOOK_STATE_NO_TOURBOOK = 1;
constexpr int BOOK_STATE_NO_RANDOM_TABLES = 2;
constexpr int BOOK_STATE_NO_MAINBOOK = 3;   // also: the probe's position text was malformed
constexpr int BOOK_STATE_ERROR = 4;

constexpr long MAX_BOOK_FILE_BYTES = 1L << 30;   // scan offsets stay well inside 32 bits
constexpr int BOOK_END_MARKER_BYTES = 2;

extern int book_loaded;   // 1 when the book may be consulted
extern int book_state;    // outcome of the last load (or probe)

// The books as read, each followed by its end marker; `tour_book` is null when
// there is no tournament book. The sizes count every byte of the buffer.
extern unsigned char *main_book;
extern long main_book_size;
extern unsigned char *tour_book;
extern long tour_book_size;

// Seeds the pseudo-random generator with the time, loads "random1.bin" and
// "random2.bin" from the folder (a name ending in a separator, or empty for
// the working directory) and the main and tournament books of those names
// (the tournament book: none when empty), and prints one line with the
// outcome.
void load_rebel_book(const char *tables_folder, const char *main_name, const char *tour_name);

// The same load from the given files, without seeding and without the line;
// sets book_state and book_loaded and returns book_state. A null or empty
// tournament-book name means none.
int load_rebel_book_files(const char *random1_name, const char *random2_name, const char *main_name,
                          const char *tour_name);

// The line load_rebel_book prints for a book_state.
const char *book_state_text(int state);

// Reads a random table: 1120 little-endian words from the first 4480 bytes
// of the file. Returns 0 when the file is missing, -1 when it is shorter.
int read_random_table(const char *name, uint32_t *table);

void free_rebel_book();
