#include "book/rebel_board.h"

uint32_t random1[RANDOM_TABLE_WORDS];   // first key word per book code and index, from random1.bin
uint32_t random2[RANDOM_TABLE_WORDS];   // second key word, from random2.bin

namespace {

constexpr int CASTLE_KING_STEP = 2 * BOOK_FILE_STEP;   // the king moves two files
constexpr int PAWN_STRAIGHT_ONE = 1;                   // a white pawn's advance in book indices
constexpr int PAWN_STRAIGHT_TWO = 2;

// Back rank pieces from file a to h, white codes.
constexpr int BACK_RANK[8] = {5, 3, 4, 6, 7, 4, 3, 5};

inline int table_entry(int code, int index) { return code * BOOK_BOARD_SIZE + index; }

inline void toggle(BookKey &key, int code, int index) {
    key.key1 ^= random1[table_entry(code, index)];
    key.key2 ^= random2[table_entry(code, index)];
}

}  // namespace

void set_book_start_image(unsigned char *board) {
    for (int i = 0; i < BOOK_BOARD_SIZE; i++) board[i] = book_index_on_board(i) ? BOOK_EMPTY : BOOK_BORDER;
    for (int file = 0; file < 8; file++) {
        int base = BOOK_FILE_STEP * file;
        board[base + 1] = (unsigned char)BACK_RANK[file];
        board[base + 2] = BOOK_WHITE_PAWN;
        board[base + 7] = BOOK_BLACK_PAWN;
        board[base + 8] = (unsigned char)(BACK_RANK[file] + BOOK_BLACK_OFFSET);
    }
}

BookKey book_board_key(const unsigned char *board) {
    BookKey key = {0, 0};
    for (int i = BOOK_FIRST_INDEX; i <= BOOK_LAST_INDEX; i++)
        if (board[i] >= BOOK_WHITE_PAWN && board[i] < BOOK_CODES) toggle(key, board[i], i);
    return key;
}

BookKey book_start_image_key() {
    unsigned char board[BOOK_BOARD_SIZE];
    set_book_start_image(board);
    return book_board_key(board);
}

int apply_book_record(unsigned char *board, BookKey &key, int from, int to) {
    if (!book_index_on_board(from) || !book_index_on_board(to)) return 0;
    int c = board[from];
    int x = board[to];
    if (c >= BOOK_CODES || x >= BOOK_CODES) return 0;   // not a board this file built

    // a king's two-file step is castling: find the rook's squares first
    int rook_from = -1, rook_to = -1;
    if (c == BOOK_WHITE_KING || c == BOOK_BLACK_KING) {
        if (to == from + CASTLE_KING_STEP) {
            rook_from = to + BOOK_FILE_STEP;
            rook_to = to - BOOK_FILE_STEP;
        } else if (to == from - CASTLE_KING_STEP) {
            rook_from = to - CASTLE_KING_STEP;
            rook_to = to + BOOK_FILE_STEP;
        }
        if (rook_from != -1 && (!book_index_on_board(rook_from) || !book_index_on_board(rook_to))) return 0;
    }
    // a pawn's diagonal step onto an empty square takes en passant
    int taken_ep = -1;
    if (x == BOOK_EMPTY) {
        if (c == BOOK_WHITE_PAWN && to - from != PAWN_STRAIGHT_ONE && to - from != PAWN_STRAIGHT_TWO)
            taken_ep = to - 1;
        else if (c == BOOK_BLACK_PAWN && from - to != PAWN_STRAIGHT_ONE && from - to != PAWN_STRAIGHT_TWO)
            taken_ep = to + 1;
        if (taken_ep != -1 && !book_index_on_board(taken_ep)) return 0;
    }

    toggle(key, c, from);
    toggle(key, c, to);
    board[to] = (unsigned char)c;
    board[from] = BOOK_EMPTY;
    if (x != BOOK_EMPTY) toggle(key, x, to);
    if (rook_from != -1) {
        board[rook_from] = BOOK_EMPTY;
        board[rook_to] = c == BOOK_WHITE_KING ? BOOK_WHITE_ROOK : BOOK_BLACK_ROOK;
        key = book_board_key(board);
    }
    if (taken_ep != -1) {
        board[taken_ep] = BOOK_EMPTY;
        key = book_board_key(board);
    }
    return 1;
}
