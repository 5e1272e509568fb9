// The one position the engine holds, and the tables that describe it.
// Squares run in FEN placement order: a8 = 0, h8 = 7, a1 = 56, h1 = 63.
// White pawns move toward lower square numbers, Black pawns toward higher.
#pragma once

#include <cstdint>

// piece codes
constexpr int PAWN = 0;
constexpr int KNIGHT = 1;
constexpr int BISHOP = 2;
constexpr int ROOK = 3;
constexpr int QUEEN = 4;
constexpr int KING = 5;
constexpr int EMPTY = 6;  // also the colour of an empty square

// square names
constexpr int A8 = 0, B8 = 1, C8 = 2, D8 = 3, E8 = 4, F8 = 5, G8 = 6, H8 = 7;
constexpr int A7 = 8, B7 = 9, C7 = 10, D7 = 11, E7 = 12, F7 = 13, G7 = 14, H7 = 15;
constexpr int A6 = 16, B6 = 17, C6 = 18, D6 = 19, E6 = 20, F6 = 21, G6 = 22, H6 = 23;
constexpr int A5 = 24, B5 = 25, C5 = 26, D5 = 27, E5 = 28, F5 = 29, G5 = 30, H5 = 31;
constexpr int A4 = 32, B4 = 33, C4 = 34, D4 = 35, E4 = 36, F4 = 37, G4 = 38, H4 = 39;
constexpr int A3 = 40, B3 = 41, C3 = 42, D3 = 43, E3 = 44, F3 = 45, G3 = 46, H3 = 47;
constexpr int A2 = 48, B2 = 49, C2 = 50, D2 = 51, E2 = 52, F2 = 53, G2 = 54, H2 = 55;
constexpr int A1 = 56, B1 = 57, C1 = 58, D1 = 59, E1 = 60, F1 = 61, G1 = 62, H1 = 63;

// piece values in centipawns, by piece code; the king's stands for "more than
// anything" in exchange tests
constexpr int PAWN_VALUE = 100;
constexpr int KNIGHT_VALUE = 315;
constexpr int BISHOP_VALUE = 320;
constexpr int ROOK_VALUE = 500;
constexpr int QUEEN_VALUE = 950;
constexpr int KING_VALUE = 32767;

// colour codes; the opponent of side s is 1 - s
constexpr int BLACK = 0;
constexpr int WHITE = 1;

// move types
constexpr int MOVE_NORMAL = 1;
constexpr int MOVE_CASTLE = 2;   // the king's move to g1, c1, g8 or c8 (from may equal to in Chess960)
constexpr int MOVE_EP = 3;
constexpr int MOVE_DOUBLE = 4;
constexpr int MOVE_PROMO_Q = 5;
constexpr int MOVE_PROMO_R = 6;
constexpr int MOVE_PROMO_B = 7;
constexpr int MOVE_PROMO_N = 8;

inline bool is_promotion(int type) { return type >= MOVE_PROMO_Q && type <= MOVE_PROMO_N; }

constexpr int MAX_MOVES = 256;             // room of every move list
constexpr int GAME_HISTORY_SIZE = 2048;    // records of game_history

// castling rights bits
constexpr int WHITE_KINGSIDE = 1;
constexpr int WHITE_QUEENSIDE = 2;
constexpr int BLACK_KINGSIDE = 4;
constexpr int BLACK_QUEENSIDE = 8;
constexpr int WHITE_CASTLE_RIGHTS = WHITE_KINGSIDE | WHITE_QUEENSIDE;
constexpr int BLACK_CASTLE_RIGHTS = BLACK_KINGSIDE | BLACK_QUEENSIDE;
constexpr int ALL_CASTLE_RIGHTS = WHITE_CASTLE_RIGHTS | BLACK_CASTLE_RIGHTS;

struct Move {
    int32_t from;
    int32_t to;
    int32_t type;
    int32_t score;   // ordering score
};

constexpr Move no_move = {0, 0, 0, 0};   // absent when from and to are both 0

inline bool is_no_move(const Move &m) { return m.from == 0 && m.to == 0; }

struct HistoryRecord {
    Move move;               // the move as made
    int32_t captured;        // piece code taken on the to-square, EMPTY otherwise (e.p. and castling too)
    int32_t castle_rights;   // values before the move
    int32_t ep_square;
    int32_t fifty_count;
    uint64_t hash_key;
    uint64_t pawn_key;
};
static_assert(sizeof(HistoryRecord) == 48, "a history record is 48 bytes");

inline int file_of(int sq) { return sq & 7; }
inline int row_of(int sq) { return sq >> 3; }   // row 0 is the 8th rank

// The position. Each search thread has one of its own: the main thread's is
// the game's, changed only by setup and make/unmake and kept from one command
// to the next; a helper's is copied from it at the start of every search
// (PositionCopy below) and means nothing once that search has ended.

// board: the two arrays by square, and the same men as sets of squares (bit n = square n)
extern thread_local int colour[64];
extern thread_local int piece[64];
extern thread_local uint64_t men_bits[2][6];   // by colour and piece code: the squares of those men
extern thread_local uint64_t colour_bits[2];   // by colour: the squares of all its men

inline uint64_t occupied_squares() { return colour_bits[BLACK] | colour_bits[WHITE]; }

// position scalars
extern thread_local int side;
extern thread_local int white_king_sq, black_king_sq;
extern thread_local int white_pawns, white_knights, white_bishops, white_rooks, white_queens;
extern thread_local int black_pawns, black_knights, black_bishops, black_rooks, black_queens;
extern thread_local int white_piece_material, black_piece_material;
extern thread_local int white_pawn_material, black_pawn_material;
extern thread_local int castle_rights;
extern thread_local int castle_mask[64];
extern thread_local int white_qrook_sq, white_krook_sq, black_qrook_sq, black_krook_sq;
extern thread_local int ep_square;
extern thread_local int fifty_count;
extern thread_local int ply;
extern thread_local uint64_t hash_key;
extern thread_local uint64_t pawn_key;   // the pawns' part of the key alone (see compute_pawn_key)
extern thread_local HistoryRecord game_history[GAME_HISTORY_SIZE];
extern thread_local int history_count;
extern int computer_side;

extern int piece_value[7];
extern int distance[64][64];

// key tables
extern uint64_t zobrist_piece[2][6][64];
extern uint64_t zobrist_side[2];
extern uint64_t zobrist_ep[64];
extern uint64_t zobrist_castle[16];

void fill_key_tables();
uint64_t compute_hash_key();     // the key of the board as it stands, from scratch
// The key of the pawns alone, from scratch: the pawns' share of hash_key
// mixed with a constant, so that no position's key is 0, the key of an
// empty table entry.
uint64_t compute_pawn_key();
void fill_distance_table();
// The sets of the board from its arrays, from scratch (setup does it, and
// code that changed the arrays by hand).
void fill_bitboards();

// Material sums are never changed on their own: always recomputed from the counts.
inline void update_material() {
    white_piece_material = KNIGHT_VALUE * white_knights + BISHOP_VALUE * white_bishops + ROOK_VALUE * white_rooks +
                           QUEEN_VALUE * white_queens;
    black_piece_material = KNIGHT_VALUE * black_knights + BISHOP_VALUE * black_bishops + ROOK_VALUE * black_rooks +
                           QUEEN_VALUE * black_queens;
    white_pawn_material = PAWN_VALUE * white_pawns;
    black_pawn_material = PAWN_VALUE * black_pawns;
}

// Address of a side's counter for a piece kind (kings have none: nullptr).
// Worked out on every call: each search thread has counters of its own, so no
// table of their addresses could serve them all.
inline int *piece_counter(int colour_code, int piece_code) {
    const bool white = colour_code == WHITE;
    if (colour_code != WHITE && colour_code != BLACK) return nullptr;
    switch (piece_code) {
    case PAWN: return white ? &white_pawns : &black_pawns;
    case KNIGHT: return white ? &white_knights : &black_knights;
    case BISHOP: return white ? &white_bishops : &black_bishops;
    case ROOK: return white ? &white_rooks : &black_rooks;
    case QUEEN: return white ? &white_queens : &black_queens;
    default: return nullptr;
    }
}

// The whole position as one value, for handing the root of a search to
// another thread: every variable of the position above, each a field of the
// same name and type, and of the game history the first history_count
// records (where repetitions are looked up). The list of the variables is
// this one; a variable added to the position is added here, and the copy and
// the set follow.
#define POSITION_COPY_FIELDS(FIELD)                                                                          \
    FIELD(int, colour, [64]) FIELD(int, piece, [64]) FIELD(uint64_t, men_bits, [2][6])                   \
    FIELD(uint64_t, colour_bits, [2]) FIELD(int, side, ) FIELD(int, white_king_sq, )                      \
    FIELD(int, black_king_sq, ) FIELD(int, white_pawns, ) FIELD(int, white_knights, )                    \
    FIELD(int, white_bishops, ) FIELD(int, white_rooks, ) FIELD(int, white_queens, )                     \
    FIELD(int, black_pawns, ) FIELD(int, black_knights, ) FIELD(int, black_bishops, )                    \
    FIELD(int, black_rooks, ) FIELD(int, black_queens, ) FIELD(int, white_piece_material, )              \
    FIELD(int, black_piece_material, ) FIELD(int, white_pawn_material, )                                 \
    FIELD(int, black_pawn_material, ) FIELD(int, castle_rights, ) FIELD(int, castle_mask, [64])          \
    FIELD(int, white_qrook_sq, ) FIELD(int, white_krook_sq, ) FIELD(int, black_qrook_sq, )               \
    FIELD(int, black_krook_sq, ) FIELD(int, ep_square, ) FIELD(int, fifty_count, ) FIELD(int, ply, )     \
    FIELD(uint64_t, hash_key, ) FIELD(uint64_t, pawn_key, ) FIELD(int, history_count, )

struct PositionCopy {
#define POSITION_COPY_DECLARE(type, name, dims) type name dims;
    POSITION_COPY_FIELDS(POSITION_COPY_DECLARE)
#undef POSITION_COPY_DECLARE
    HistoryRecord game_history[GAME_HISTORY_SIZE];
};

void copy_position(PositionCopy &to);
// Makes the calling thread's position the copied one.
void set_position(const PositionCopy &from);

// Debug check: both board arrays and the sets agree, counts, material and king squares match
// the board, and hash_key equals a key computed from scratch.
bool board_is_consistent();
