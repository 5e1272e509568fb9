#include "book/polyglot.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/base/file.h"
#include "board/movegen.h"
#include "board/moves.h"

PolyglotBook polyglot_book;   // entries sorted by key; empty when no Polyglot book is in use

namespace {

constexpr int SQUARE_BITS = 3;
constexpr int SQUARE_MASK = 7;
constexpr int TO_FILE_SHIFT = 0;
constexpr int TO_RANK_SHIFT = 3;
constexpr int FROM_FILE_SHIFT = 6;
constexpr int FROM_RANK_SHIFT = 9;
constexpr int PROMOTION_SHIFT = 12;
constexpr int UNUSED_MOVE_BIT = 0x8000;

// The promotion field: none, knight, bishop, rook, queen.
constexpr int PROMOTION_CODES = 5;
constexpr int PROMOTION_TYPE[PROMOTION_CODES] = {0, MOVE_PROMO_N, MOVE_PROMO_B, MOVE_PROMO_R, MOVE_PROMO_Q};

constexpr int KIND_KEYS = 64;
constexpr int RANK_KEYS = 8;

// The engine's squares run from a8; the book's ranks from rank 1.
int square_of(int file, int rank) { return 8 * (7 - rank) + file; }
int rank_of(int sq) { return 7 - row_of(sq); }

uint64_t draw_from_platform() { return (uint64_t)rand() << 32 ^ (uint64_t)rand(); }

uint64_t read_big_endian(const unsigned char *bytes, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; i++) value = value << 8 | bytes[i];
    return value;
}

// Turns the raw bytes of `count` entries, stored where the entries go, into
// entries; sorts them when the file had them out of order.
void decode_in_place(PolyglotBook &book) {
    unsigned char *bytes = (unsigned char *)book.entries;
    bool in_order = true;
    for (long i = 0; i < book.count; i++) {
        unsigned char raw[POLYGLOT_ENTRY_BYTES];
        memcpy(raw, bytes + POLYGLOT_ENTRY_BYTES * i, sizeof raw);
        PolyglotEntry &e = book.entries[i];
        e.key = read_big_endian(raw, 8);
        e.move = (uint16_t)read_big_endian(raw + 8, 2);
        e.weight = (uint16_t)read_big_endian(raw + 10, 2);
        e.learn = (uint32_t)read_big_endian(raw + 12, 4);
        if (i > 0 && e.key < book.entries[i - 1].key) in_order = false;
    }
    book.sorted_on_load = !in_order;
    // The search for a position assumes ascending keys. A book out of order
    // (hand-edited, or appended to) is still a book: sorting it costs a moment
    // once, whereas refusing it would leave the engine without one.
    if (!in_order)
        std::stable_sort(book.entries, book.entries + book.count,
                         [](const PolyglotEntry &a, const PolyglotEntry &b) { return a.key < b.key; });
}

// Room for `size` bytes of entries; the size has been checked to be a whole,
// positive number of entries.
int allocate_entries(size_t size, PolyglotBook &book) {
    book.entries = (PolyglotEntry *)malloc(size);
    if (!book.entries) return POLYGLOT_NO_MEMORY;
    book.count = (long)(size / POLYGLOT_ENTRY_BYTES);
    return POLYGLOT_LOADED;
}

int check_size(uint64_t size) {
    static_assert(sizeof(PolyglotEntry) == POLYGLOT_ENTRY_BYTES, "entries are decoded where they were read");
    if (size == 0) return POLYGLOT_EMPTY;
    if (size > (uint64_t)MAX_POLYGLOT_FILE_BYTES) return POLYGLOT_TOO_LARGE;
    if (size % POLYGLOT_ENTRY_BYTES != 0) return POLYGLOT_BAD_SIZE;
    return POLYGLOT_LOADED;
}

const char *const OUTCOME_TEXT[] = {
    "loaded",
    "cannot be opened",
    "is not a regular file",
    "is empty",
    "is not a whole number of 16-byte entries (truncated, or not a Polyglot book)",
    "is larger than 1 GB",
    "could not be read to its end",
    "does not fit in memory",
};

int king_square_of(int s) { return s == WHITE ? white_king_sq : black_king_sq; }

// The square a castling king goes to, for the rook it takes in the book's
// notation; -1 when that rook is not one the side may castle with.
int castling_target(int rook_sq) {
    if (side == WHITE) {
        if (rook_sq == white_krook_sq) return square_of(6, 0);   // g1
        if (rook_sq == white_qrook_sq) return square_of(2, 0);   // c1
    } else {
        if (rook_sq == black_krook_sq) return square_of(6, 7);   // g8
        if (rook_sq == black_qrook_sq) return square_of(2, 7);   // c8
    }
    return -1;
}

}  // namespace

uint64_t (*polyglot_random)() = draw_from_platform;

int polyglot_book_from_bytes(const unsigned char *data, size_t size, PolyglotBook &book) {
    free_polyglot_book(book);
    int outcome = check_size(size);
    if (outcome != POLYGLOT_LOADED) return outcome;
    outcome = allocate_entries(size, book);
    if (outcome != POLYGLOT_LOADED) return outcome;
    memcpy(book.entries, data, size);
    decode_in_place(book);
    return POLYGLOT_LOADED;
}

int read_polyglot_file(const char *name, PolyglotBook &book) {
    free_polyglot_book(book);
    // Only a regular file: opening a pipe could wait forever, and a
    // directory opens but cannot be read.
    FileKind kind;
    FILE *file = open_regular_file(name, &kind);
    if (!file) return kind == FILE_FOLDER || kind == FILE_OTHER ? POLYGLOT_NOT_A_FILE : POLYGLOT_CANNOT_OPEN;
    struct stat info;
    int outcome = fstat(fileno(file), &info) == 0 ? check_size((uint64_t)info.st_size) : POLYGLOT_CANNOT_OPEN;
    if (outcome != POLYGLOT_LOADED) {
        fclose(file);
        return outcome;
    }
    outcome = allocate_entries((size_t)info.st_size, book);
    if (outcome == POLYGLOT_LOADED) {
        // Never more than measured, so a file that grows meanwhile cannot
        // run past the buffer; one that shrank is caught here.
        size_t got = fread(book.entries, 1, (size_t)info.st_size, file);
        if (got != (size_t)info.st_size) outcome = POLYGLOT_SHORT_READ;
    }
    fclose(file);
    if (outcome != POLYGLOT_LOADED) {
        free_polyglot_book(book);
        return outcome;
    }
    decode_in_place(book);
    return POLYGLOT_LOADED;
}

void free_polyglot_book(PolyglotBook &book) {
    free(book.entries);
    book.entries = nullptr;
    book.count = 0;
    book.sorted_on_load = false;
}

const char *polyglot_outcome_text(int outcome) {
    return outcome >= POLYGLOT_LOADED && outcome <= POLYGLOT_NO_MEMORY ? OUTCOME_TEXT[outcome]
                                                                         : OUTCOME_TEXT[POLYGLOT_CANNOT_OPEN];
}

void load_polyglot_book(const char *name) {
    if (!name || !*name) return;
    int outcome = read_polyglot_file(name, polyglot_book);
    if (outcome != POLYGLOT_LOADED)
        printf("Polyglot book %s %s: playing without it.\n", name, polyglot_outcome_text(outcome));
    else if (polyglot_book.sorted_on_load)
        printf("Polyglot book %s loaded: %ld entries (sorted here: the file has them out of order).\n", name,
               polyglot_book.count);
    else
        printf("Polyglot book %s loaded: %ld entries.\n", name, polyglot_book.count);
}

uint64_t polyglot_key() {
    uint64_t key = 0;
    for (int sq = 0; sq < 64; sq++) {
        if (piece[sq] == EMPTY) continue;
        // kinds alternate black and white: black pawn 0, white pawn 1, ... white king 11
        int kind = 2 * piece[sq] + (colour[sq] == WHITE ? 1 : 0);
        key ^= POLYGLOT_RANDOM[POLYGLOT_PIECE_KEYS + KIND_KEYS * kind + RANK_KEYS * rank_of(sq) + file_of(sq)];
    }
    const int RIGHTS[4] = {WHITE_KINGSIDE, WHITE_QUEENSIDE, BLACK_KINGSIDE, BLACK_QUEENSIDE};
    for (int i = 0; i < 4; i++)
        if (castle_rights & RIGHTS[i]) key ^= POLYGLOT_RANDOM[POLYGLOT_CASTLE_KEYS + i];
    if (ep_square != -1) {
        // the pawn that made the double step stands one rank beyond the square it passed
        int pushed = side == WHITE ? ep_square + 8 : ep_square - 8;
        int file = file_of(pushed);
        bool capturer = false;
        for (int f = file - 1; f <= file + 1; f += 2) {
            if (f < 0 || f > 7) continue;
            int beside = pushed - file + f;
        if (beside < 0 || beside > 63) continue;
            if (piece[beside] == PAWN && colour[beside] == side) capturer = true;
        }
        if (capturer) key ^= POLYGLOT_RANDOM[POLYGLOT_EP_KEYS + file];
    }
    if (side == WHITE) key ^= POLYGLOT_RANDOM[POLYGLOT_TURN_KEY];
    return key;
}

long polyglot_first_entry(const PolyglotBook &book, uint64_t key, long &entries) {
    entries = 0;
    if (!book.entries) return 0;
    const PolyglotEntry *begin = book.entries, *end = book.entries + book.count;
    const PolyglotEntry *first =
        std::lower_bound(begin, end, key, [](const PolyglotEntry &e, uint64_t k) { return e.key < k; });
    const PolyglotEntry *last = first;
    while (last != end && last->key == key) last++;
    entries = (long)(last - first);
    return (long)(first - begin);
}

int polyglot_move(uint16_t code, Move *move) {
    if (code & UNUSED_MOVE_BIT) return 0;
    int promotion = code >> PROMOTION_SHIFT & SQUARE_MASK;
    if (promotion >= PROMOTION_CODES) return 0;
    int to = square_of(code >> TO_FILE_SHIFT & SQUARE_MASK, code >> TO_RANK_SHIFT & SQUARE_MASK);
    int from = square_of(code >> FROM_FILE_SHIFT & SQUARE_MASK, code >> FROM_RANK_SHIFT & SQUARE_MASK);
    static_assert(SQUARE_BITS * 4 == PROMOTION_SHIFT, "four square fields before the promotion");
    if (from == to || colour[from] != side) return 0;

    // What the field asks for: castling (the king onto its own rook), a
    // promotion, or any other move between the two squares.
    int want_type = 0;
    if (from == king_square_of(side) && colour[to] == side && piece[to] == ROOK) {
        if (promotion) return 0;
        to = castling_target(to);
        if (to < 0) return 0;
        want_type = MOVE_CASTLE;
    } else if (promotion) {
        want_type = PROMOTION_TYPE[promotion];
    }

    Move list[MAX_MOVES];
    int count = generate_moves(list);
    for (int i = 0; i < count; i++) {
        const Move &m = list[i];
        if (m.from != from || m.to != to) continue;
        bool fits = want_type ? m.type == want_type : m.type != MOVE_CASTLE && m.type < MOVE_PROMO_Q;
        if (!fits || !try_move(m)) continue;
        *move = m;
        return 1;
    }
    return 0;
}

int polyglot_candidates(const PolyglotBook &book, PolyglotCandidate *out) {
    long entries = 0;
    long first = polyglot_first_entry(book, polyglot_key(), entries);
    int count = entries < MAX_POLYGLOT_CANDIDATES ? (int)entries : MAX_POLYGLOT_CANDIDATES;
    for (int i = 0; i < count; i++) {
        const PolyglotEntry &e = book.entries[first + i];
        PolyglotCandidate &c = out[i];
        c.code = e.move;
        c.weight = e.weight;
        c.move = no_move;
        c.legal = polyglot_move(e.move, &c.move);
    }
    return count;
}

int choose_polyglot_candidate(const PolyglotCandidate *list, int count, bool heaviest, uint64_t draw) {
    uint64_t total = 0;
    int best = -1;
    for (int i = 0; i < count; i++) {
        if (!list[i].legal || list[i].weight <= 0) continue;
        total += (uint64_t)list[i].weight;
        if (best < 0 || list[i].weight > list[best].weight) best = i;
    }
    if (best < 0 || heaviest) return best;
    uint64_t point = draw % total;
    for (int i = 0; i < count; i++) {
        if (!list[i].legal || list[i].weight <= 0) continue;
        if (point < (uint64_t)list[i].weight) return i;
        point -= (uint64_t)list[i].weight;
    }
    return best;   // not reached: the point lies below the total
}

int probe_polyglot_book(Move *move, bool heaviest) {
    if (!polyglot_book.entries) return 0;
    PolyglotCandidate list[MAX_POLYGLOT_CANDIDATES];
    int count = polyglot_candidates(polyglot_book, list);
    int choice = choose_polyglot_candidate(list, count, heaviest, polyglot_random());
    if (choice < 0) return 0;
    *move = list[choice].move;
    return 1;
}
