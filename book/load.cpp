#include "book/load.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "board/base/file.h"

int book_loaded;                 // 1 when the book may be consulted
int book_state;                  // 0 loaded, 1 no tournament book, 2 no random tables, 3 no main book, 4 error

unsigned char *main_book;        // main book bytes and end marker, or null
long main_book_size;             // bytes in main_book
unsigned char *tour_book;        // tournament book bytes (last two overwritten by the end marker), or null
long tour_book_size;             // bytes in tour_book

namespace {

const char *const STATE_TEXT[] = {
    "Rebel book loaded!",
    "Rebel book loaded but tourbook is missed, using only mainbook",
    "Missing obliged file(s)random1.bin and/or random2.bin. Rebel book not loaded!",
    "Missing obliged file mainbook. Rebel book not loaded!",
    "Error loading Rebel book!",
};

// The tables are little-endian words whatever the host's byte order.
int read_table_from(FILE *file, uint32_t *table) {
    unsigned char bytes[RANDOM_TABLE_BYTES];
    if (fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return 0;
    for (int i = 0; i < RANDOM_TABLE_WORDS; i++) {
        const unsigned char *b = bytes + 4 * i;
        table[i] = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    }
    return 1;
}

// Size from the end position; -1 when the file cannot be measured.
long file_size(FILE *file) {
    if (fseek(file, 0, SEEK_END) != 0) return -1;
    long size = ftell(file);
    if (fseek(file, 0, SEEK_SET) != 0) return -1;
    return size;
}

// The book file's bytes in a zero-filled buffer of size + 2 bytes. Reads at
// most `size` bytes, so a file that grew since it was measured cannot run past
// the buffer. Returns the buffer (null after a failed allocation) and the
// number of bytes read.
unsigned char *read_book_bytes(FILE *file, long size, long &read) {
    unsigned char *buffer = (unsigned char *)calloc((size_t)size + BOOK_END_MARKER_BYTES, 1);
    if (!buffer) {
        perror("memory failure");
        return nullptr;
    }
    read = (long)fread(buffer, 1, (size_t)size, file);
    return buffer;
}

void release_buffers() {
    free(main_book);
    free(tour_book);
    main_book = tour_book = nullptr;
    main_book_size = tour_book_size = 0;
}

// What sets the two books apart when they are read.
struct BookFileKind {
    int missing;           // state when no file is named or it cannot be opened
    int empty;             // state when it holds no bytes (or too few for its own marker)
    bool own_end_marker;   // tournament books end with a marker of their own
};
constexpr BookFileKind MAIN_BOOK = {BOOK_STATE_NO_MAINBOOK, BOOK_STATE_ERROR, false};
constexpr BookFileKind TOUR_BOOK = {BOOK_STATE_NO_TOURBOOK, BOOK_STATE_NO_TOURBOOK, true};

// Reads one book file into book and book_size. A main book's trailing odd
// byte becomes part of the end marker, which is appended after the bytes
// read; a tournament book's own last two bytes are overwritten by the marker.
int load_book_file(const char *name, const BookFileKind &kind, unsigned char *&book, long &book_size) {
    FILE *file = open_regular_file(name);
    if (!file) return kind.missing;
    long size = file_size(file);
    if (size <= 0 || size > MAX_BOOK_FILE_BYTES) {
        fclose(file);
        return size <= 0 ? kind.empty : BOOK_STATE_ERROR;
    }
    long n = 0;
    book = read_book_bytes(file, size, n);
    fclose(file);
    if (!book) return BOOK_STATE_ERROR;
    if (kind.own_end_marker) {
        if (n < BOOK_END_MARKER_BYTES) {
            free(book);
            book = nullptr;
            return kind.empty;
        }
        book[n - 2] = book[n - 1] = BOOK_END_BYTE;
        book_size = size + BOOK_END_MARKER_BYTES;
    } else {
        if (n == 0) return kind.empty;   // measured but unreadable: no book, rather than an empty one
        if (n % 2 == 1) book[n - 1] = BOOK_END_BYTE;
        book[n] = book[n + 1] = BOOK_END_BYTE;
        book_size = n + BOOK_END_MARKER_BYTES;
    }
    return BOOK_STATE_LOADED;
}

}  // namespace

const char *book_state_text(int state) {
    return state >= BOOK_STATE_LOADED && state <= BOOK_STATE_ERROR ? STATE_TEXT[state] : STATE_TEXT[BOOK_STATE_ERROR];
}

int read_random_table(const char *name, uint32_t *table) {
    FILE *file = open_regular_file(name);
    if (!file) return 0;
    int ok = read_table_from(file, table);
    fclose(file);
    return ok ? 1 : -1;
}

int load_rebel_book_files(const char *random1_name, const char *random2_name, const char *main_name,
                          const char *tour_name) {
    // a second load replaces the first
    release_buffers();
    book_loaded = 0;
    book_state = BOOK_STATE_LOADED;

    FILE *first = open_regular_file(random1_name);
    FILE *second = first ? open_regular_file(random2_name) : nullptr;
    if (!first || !second) {
        if (first) fclose(first);
        return book_state = BOOK_STATE_NO_RANDOM_TABLES;
    }
    int complete = read_table_from(first, random1) & read_table_from(second, random2);
    fclose(first);
    fclose(second);
    // Short tables, or tables that do not give the initial position the start
    // key, can never match a position: the book would be silently useless.
    if (!complete || !(book_start_image_key() == BookKey{START_KEY1, START_KEY2}))
        return book_state = BOOK_STATE_ERROR;

    book_state = load_book_file(main_name, MAIN_BOOK, main_book, main_book_size);
    if (book_state == BOOK_STATE_LOADED) book_state = load_book_file(tour_name, TOUR_BOOK, tour_book, tour_book_size);
    if (book_state == BOOK_STATE_LOADED || book_state == BOOK_STATE_NO_TOURBOOK)
        book_loaded = 1;
    else
        release_buffers();
    return book_state;
}

void load_rebel_book(const char *tables_folder, const char *main_name, const char *tour_name) {
    srand((unsigned)time(nullptr));
    std::string first = std::string(tables_folder) + "random1.bin", second = std::string(tables_folder) + "random2.bin";
    load_rebel_book_files(first.c_str(), second.c_str(), main_name, tour_name);
    printf("%s\n", book_state_text(book_state));
}

void free_rebel_book() {
    release_buffers();
    book_loaded = 0;
}
