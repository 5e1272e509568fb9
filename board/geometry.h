// The board's geometry, worked out once at compile time and shared by the
// attack tests, the move generator and the evaluation: the lines from every
// square, the squares between two, the steps of knight and king, the pawns'
// captures, and the first man on a line. A set of squares is a 64-bit word,
// bit n for square n (a8 = 0, h1 = 63, as on the board).
#pragma once

#include <cstdint>

#include "board/position.h"

constexpr uint64_t square_bit(int sq) { return uint64_t(1) << sq; }

constexpr uint64_t FILE_A_SQUARES = 0x0101010101010101ull;
constexpr uint64_t FILE_H_SQUARES = FILE_A_SQUARES << 7;
constexpr uint64_t ROW_SQUARES = 0xffull;   // row 0, the 8th rank

// The eight lines from a square in the order the generator walks them: the
// bishop's four (-9, -7, +9, +7), then the rook's (-1, +1, -8, +8).
constexpr int LINES = 8;
constexpr int FIRST_DIAGONAL_LINE = 0;
constexpr int FIRST_STRAIGHT_LINE = 4;
constexpr int LINE_ROW_STEP[LINES] = {-1, -1, 1, 1, 0, 0, -1, 1};
constexpr int LINE_FILE_STEP[LINES] = {-1, 1, 1, -1, -1, 1, 0, 0};
constexpr int NO_LINE = -1;

constexpr bool is_diagonal_line(int d) { return d < FIRST_STRAIGHT_LINE; }

// Does line d run to higher square numbers? Then its first man is the lowest bit.
constexpr bool runs_up(int d) { return LINE_ROW_STEP[d] > 0 || (LINE_ROW_STEP[d] == 0 && LINE_FILE_STEP[d] > 0); }

// A king's steps in the order the generator tries them: s-1, s+1, s-8, s+8, s-9, s-7, s+7, s+9.
constexpr int KING_STEPS = 8;
constexpr int KING_ROW_STEP[KING_STEPS] = {0, 0, -1, 1, -1, -1, 1, 1};
constexpr int KING_FILE_STEP[KING_STEPS] = {-1, 1, 0, 0, -1, 1, -1, 1};

constexpr int KNIGHT_JUMPS = 8;
constexpr int KNIGHT_ROW_STEP[KNIGHT_JUMPS] = {-2, -2, -1, -1, 1, 1, 2, 2};
constexpr int KNIGHT_FILE_STEP[KNIGHT_JUMPS] = {-1, 1, -2, 2, -2, 2, -1, 1};

struct Geometry {
    uint64_t line[64][LINES];        // the squares of each line from the square, the square left out
    uint64_t diagonal_reach[64];     // the four diagonal lines together: a bishop's squares on an empty board
    uint64_t straight_reach[64];     // the four straight lines together: a rook's
    uint64_t knight[64];             // a knight's jumps
    uint64_t king[64];               // a king's steps
    uint64_t pawn_attacks[2][64];    // by colour: the squares a pawn of that colour on the square takes on
    uint64_t between[64][64];        // the squares strictly between two on one line; 0 when they share none
    int8_t line_of[64][64];          // the line from the first square that passes the second, or NO_LINE
    int8_t king_step[64][KING_STEPS];   // a king's steps in generation order, only those on the board
    int8_t king_step_count[64];
    // For the slider attacks below: the two diagonals through a square (lines
    // 0 and 2, lines 1 and 3), and what a slider reaches along a row or a
    // file by the six inner squares of it (the end squares are reached or
    // not whatever stands there).
    uint64_t falling_diagonal[64];     // a8 to h1 way
    uint64_t rising_diagonal[64];      // a1 to h8 way
    uint8_t row_reach[8][64];          // by the slider's file and the inner files occupied: the files reached
    uint64_t file_reach[8][64];        // by the slider's row and the inner rows occupied: the a-file squares reached

    constexpr Geometry()
        : line(), diagonal_reach(), straight_reach(), knight(), king(), pawn_attacks(), between(), line_of(),
          king_step(), king_step_count(), falling_diagonal(), rising_diagonal(), row_reach(), file_reach() {
        for (int a = 0; a < 64; a++)
            for (int b = 0; b < 64; b++) line_of[a][b] = NO_LINE;
        for (int sq = 0; sq < 64; sq++) {
            const int r = sq >> 3, f = sq & 7;
            for (int d = 0; d < LINES; d++) {
                uint64_t passed = 0;   // the squares of the line before the one reached
                for (int tr = r + LINE_ROW_STEP[d], tf = f + LINE_FILE_STEP[d]; on_board(tr, tf);
                     tr += LINE_ROW_STEP[d], tf += LINE_FILE_STEP[d]) {
                    const int to = tr * 8 + tf;
                    line[sq][d] |= square_bit(to);
                    line_of[sq][to] = int8_t(d);
                    between[sq][to] = passed;
                    passed |= square_bit(to);
                }
                (is_diagonal_line(d) ? diagonal_reach : straight_reach)[sq] |= line[sq][d];
            }
            for (int j = 0; j < KNIGHT_JUMPS; j++)
                if (on_board(r + KNIGHT_ROW_STEP[j], f + KNIGHT_FILE_STEP[j]))
                    knight[sq] |= square_bit((r + KNIGHT_ROW_STEP[j]) * 8 + f + KNIGHT_FILE_STEP[j]);
            int n = 0;
            for (int j = 0; j < KING_STEPS; j++) {
                const int tr = r + KING_ROW_STEP[j], tf = f + KING_FILE_STEP[j];
                if (!on_board(tr, tf)) continue;
                king_step[sq][n++] = int8_t(tr * 8 + tf);
                king[sq] |= square_bit(tr * 8 + tf);
            }
            king_step_count[sq] = int8_t(n);
            // White pawns take toward the 8th rank (lower squares), Black ones toward the 1st
            for (int df = -1; df <= 1; df += 2) {
                if (on_board(r - 1, f + df)) pawn_attacks[WHITE][sq] |= square_bit(sq - 8 + df);
                if (on_board(r + 1, f + df)) pawn_attacks[BLACK][sq] |= square_bit(sq + 8 + df);
            }
            falling_diagonal[sq] = line[sq][0] | line[sq][2];
            rising_diagonal[sq] = line[sq][1] | line[sq][3];
        }
        // one line of eight squares: from `at`, each way up to and with the first occupied one
        for (int at = 0; at < 8; at++)
            for (int inner = 0; inner < 64; inner++) {
                const int occupied = inner << 1;
                int reached = 0;
                for (int k = at - 1; k >= 0; k--) {
                    reached |= 1 << k;
                    if (occupied >> k & 1) break;
                }
                for (int k = at + 1; k < 8; k++) {
                    reached |= 1 << k;
                    if (occupied >> k & 1) break;
                }
                row_reach[at][inner] = uint8_t(reached);
                for (int k = 0; k < 8; k++)
                    if (reached >> k & 1) file_reach[at][inner] |= square_bit(8 * k);
            }
    }

  private:
    static constexpr bool on_board(int r, int f) { return r >= 0 && r < 8 && f >= 0 && f < 8; }
};

inline constexpr Geometry GEOMETRY;

// The first man of a set on line d from a square (the set not empty, all on
// that line): the nearest to the square.
inline int first_man(int d, uint64_t men) { return runs_up(d) ? __builtin_ctzll(men) : 63 - __builtin_clzll(men); }

// The squares of line d from sq up to and with its first man among occupied
// (all of the line when it holds none): what a slider there reaches along it.
// No branch: a line without a man counts as blocked at the far corner, where
// the line in the same direction is empty.
inline uint64_t line_reach(int sq, int d, uint64_t occupied) {
        const uint64_t blockers = GEOMETRY.line[sq][d] & occupied;
    const int first = runs_up(d) ? __builtin_ctzll(blockers | square_bit(H1))
                                 : 63 - __builtin_clzll(blockers | square_bit(A8));
    return GEOMETRY.line[sq][d] ^ GEOMETRY.line[first][d];
}

// What a bishop (diagonal) or rook (straight) on sq attacks among the men of
// occupied: on each line up to and with the first man. The men of one line
// are gathered by a multiplication into six bits, which index what the
// slider reaches (the tables of Geometry); no two squares' bits meet in the
// product, so nothing carries into the gathered bits.
constexpr int GATHERED_SHIFT = 58;
constexpr int INNER_SQUARES = 63;   // six bits
// a diagonal's men, one per file: files b to g into bits 58 to 63
constexpr uint64_t GATHER_FILES = FILE_A_SQUARES << 1;
// the a-file's men of rows 1 to 6 (bits 8 to 48) into bits 58 to 63
constexpr uint64_t GATHER_ROWS = square_bit(50) | square_bit(43) | square_bit(36) | square_bit(29) | square_bit(22) |
                                 square_bit(15);

inline uint64_t along_diagonal(int sq, uint64_t diagonal, uint64_t occupied) {
    const uint64_t inner = (occupied & diagonal) * GATHER_FILES >> GATHERED_SHIFT;
    // the files reached, on every row, and of them the diagonal's squares
    return uint64_t(GEOMETRY.row_reach[sq & 7][inner]) * FILE_A_SQUARES & diagonal;
}
inline uint64_t diagonal_attacks(int sq, uint64_t occupied) {
    return along_diagonal(sq, GEOMETRY.falling_diagonal[sq], occupied) |
           along_diagonal(sq, GEOMETRY.rising_diagonal[sq], occupied);
}
inline uint64_t straight_attacks(int sq, uint64_t occupied) {
    const int row = sq >> 3, file = sq & 7;
    const uint64_t along_row = uint64_t(GEOMETRY.row_reach[file][occupied >> (8 * row + 1) & INNER_SQUARES]) << 8 * row;
    const uint64_t inner_rows = (occupied >> file & FILE_A_SQUARES) * GATHER_ROWS >> GATHERED_SHIFT;
    return along_row | GEOMETRY.file_reach[row][inner_rows] << file;
}

// The squares the pawns of colour c among pawns take on, all at once.
inline uint64_t pawn_attacks_of(uint64_t pawns, int c) {
    // White's pawns take toward lower squares: by -7 toward the h-file, by -9 toward the a-file
    return c == WHITE ? ((pawns & ~FILE_H_SQUARES) >> 7) | ((pawns & ~FILE_A_SQUARES) >> 9)
                      : ((pawns & ~FILE_A_SQUARES) << 7) | ((pawns & ~FILE_H_SQUARES) << 9);
}

// The number of squares of a set. Every x86-64 processor since about 2009
// counts them in one instruction; the first ones, which the portable build
// still runs on, do not. The functions that count most have a second copy,
// marked BIT_COUNTING_COPY, compiled for that instruction, and run it when
// use_bit_counting_copy says the processor has it (found once, at start-up,
// by the processor's own answer; with any compiler and in every build).
inline int bit_count(uint64_t set) { return __builtin_popcountll(set); }
#if defined(__x86_64__) && !defined(__POPCNT__)
#define BIT_COUNTING_COPY __attribute__((target("popcnt")))
extern const bool use_bit_counting_copy;
#else
// the build's own copy counts as fast as the processor can
#define BIT_COUNTING_COPY
constexpr bool use_bit_counting_copy = false;
#endif

// Whether a set holds more than one square.
inline bool several(uint64_t set) { return (set & (set - 1)) != 0; }
