#pragma once
// The interface of Debian's Fathom library (libfathom.so.1, version
// 1.0+git.20190811) as the engine calls it: the entry points it looks up by
// name at run time, the records the root probes fill in and the way a result
// packs its fields. Written out here so that building the engine needs no
// header of the library's: a build machine without libfathom-dev (a testing
// worker with nothing but make and a compiler) builds the same engine.
#include <cstdint>

// Results, from the side to move's point of view.
constexpr unsigned FATHOM_LOSS = 0;
constexpr unsigned FATHOM_BLESSED_LOSS = 1;   // lost, but the fifty-move rule saves it
constexpr unsigned FATHOM_DRAW = 2;
constexpr unsigned FATHOM_CURSED_WIN = 3;     // won, but the fifty-move rule takes it away
constexpr unsigned FATHOM_WIN = 4;

// A probe's answer packs the result, a move and its distance to the next
// capture or pawn move into one word; all ones when the tables do not know.
constexpr unsigned FATHOM_FAILED = 0xFFFFFFFFu;
constexpr unsigned fathom_wdl(unsigned r) { return r & 0xFu; }
constexpr unsigned fathom_to(unsigned r) { return (r >> 4) & 0x3Fu; }
constexpr unsigned fathom_from(unsigned r) { return (r >> 10) & 0x3Fu; }
constexpr unsigned fathom_promotes(unsigned r) { return (r >> 16) & 0x7u; }   // 0 none, 1 to 4 queen to knight
constexpr unsigned fathom_dtz(unsigned r) { return r >> 20; }
// The root probe's answer for a position without moves.
constexpr unsigned FATHOM_CHECKMATE = FATHOM_WIN;
constexpr unsigned FATHOM_STALEMATE = FATHOM_DRAW;

// The move of a ranked root move: to square, from square and promotion in 16 bits.
using FathomMove = uint16_t;
constexpr unsigned fathom_move_to(FathomMove m) { return m & 0x3Fu; }
constexpr unsigned fathom_move_from(FathomMove m) { return (m >> 6) & 0x3Fu; }
constexpr unsigned fathom_move_promotes(FathomMove m) { return (m >> 12) & 0x7u; }

constexpr int FATHOM_MAX_MOVES = 193;   // the most legal moves a position has, and one more
constexpr int FATHOM_MAX_PLY = 256;

// The library's records for ranking the root moves, laid out as it fills them in.
struct FathomRootMove {
    FathomMove move;
    FathomMove pv[FATHOM_MAX_PLY];
    unsigned pv_size;
    int32_t score, rank;
};
struct FathomRootMoves {
    unsigned size;
    FathomRootMove moves[FATHOM_MAX_MOVES];
};

// The entry points. Squares count from a1 = 0 to h8 = 63; the sets are the
// men of White, of Black and of each kind; ep is the en-passant square or 0;
// white_to_move is true when White moves.
extern "C" {
using FathomInit = bool (*)(const char *path);
using FathomProbeWdl = unsigned (*)(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens, uint64_t rooks,
                                    uint64_t bishops, uint64_t knights, uint64_t pawns, unsigned ep,
                                    bool white_to_move);
using FathomProbeRoot = unsigned (*)(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens, uint64_t rooks,
                                     uint64_t bishops, uint64_t knights, uint64_t pawns, unsigned rule50,
                                     unsigned ep, bool white_to_move, unsigned *results);
using FathomRootDtz = int (*)(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens, uint64_t rooks,
                              uint64_t bishops, uint64_t knights, uint64_t pawns, unsigned rule50, unsigned castling,
                              unsigned ep, bool white_to_move, bool has_repeated, bool use_rule50,
                              FathomRootMoves *results);
using FathomRootWdl = int (*)(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens, uint64_t rooks,
                              uint64_t bishops, uint64_t knights, uint64_t pawns, unsigned rule50, unsigned castling,
                              unsigned ep, bool white_to_move, bool use_rule50, FathomRootMoves *results);
}
