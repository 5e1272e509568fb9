// Every variable of the position, captured and compared as one value, for
// tests that check make/unmake restore the position exactly.
#pragma once

#include <cstring>
#include <string>

#include "board/position.h"

struct SavedPosition {
    int colour[64], piece[64];
    uint64_t men_bits[2][6], colour_bits[2];
    int side, white_king_sq, black_king_sq;
    int counts[10];
    int material[4];
    int castle_rights, castle_mask[64];
    int rook_sq[4];
    int ep_square, fifty_count, ply, history_count, computer_side;
    uint64_t hash_key, pawn_key;
    HistoryRecord records[GAME_HISTORY_SIZE];   // the first history_count records
};

inline void capture_state(SavedPosition &s) {
    memset(&s, 0, sizeof s);
    memcpy(s.colour, colour, sizeof s.colour);
    memcpy(s.piece, piece, sizeof s.piece);
    memcpy(s.men_bits, men_bits, sizeof s.men_bits);
    memcpy(s.colour_bits, colour_bits, sizeof s.colour_bits);
    s.side = side;
    s.white_king_sq = white_king_sq;
    s.black_king_sq = black_king_sq;
    const int counts[10] = {white_pawns, white_knights, white_bishops, white_rooks, white_queens,
                            black_pawns, black_knights, black_bishops, black_rooks, black_queens};
    memcpy(s.counts, counts, sizeof counts);
    const int material[4] = {white_piece_material, black_piece_material, white_pawn_material, black_pawn_material};
    memcpy(s.material, material, sizeof material);
    s.castle_rights = castle_rights;
    memcpy(s.castle_mask, castle_mask, sizeof s.castle_mask);
    const int rooks[4] = {white_qrook_sq, white_krook_sq, black_qrook_sq, black_krook_sq};
    memcpy(s.rook_sq, rooks, sizeof rooks);
    s.ep_square = ep_square;
    s.fifty_count = fifty_count;
    s.ply = ply;
    s.history_count = history_count;
    s.computer_side = computer_side;
    s.hash_key = hash_key;
    s.pawn_key = pawn_key;
    memcpy(s.records, game_history, sizeof(HistoryRecord) * size_t(history_count));
}

// Empty when equal, else the name of the first variable that differs.
inline std::string state_difference(const SavedPosition &a, const SavedPosition &b) {
#define KESTRUN_SAME(field) \
    if (memcmp(&a.field, &b.field, sizeof a.field) != 0) return #field;
    KESTRUN_SAME(colour) KESTRUN_SAME(piece) KESTRUN_SAME(men_bits) KESTRUN_SAME(colour_bits) KESTRUN_SAME(side) KESTRUN_SAME(white_king_sq)
    KESTRUN_SAME(black_king_sq) KESTRUN_SAME(counts) KESTRUN_SAME(material) KESTRUN_SAME(castle_rights)
    KESTRUN_SAME(castle_mask) KESTRUN_SAME(rook_sq) KESTRUN_SAME(ep_square) KESTRUN_SAME(fifty_count)
    KESTRUN_SAME(ply) KESTRUN_SAME(history_count) KESTRUN_SAME(computer_side) KESTRUN_SAME(hash_key)
    KESTRUN_SAME(pawn_key)
#undef KESTRUN_SAME
    if (memcmp(a.records, b.records, sizeof(HistoryRecord) * size_t(a.history_count)) != 0) return "game_history";
    return "";
}

inline int sq_of(const char *name) { return (name[0] - 'a') + 8 * ('8' - name[1]); }

inline Move mv(const char *from, const char *to, int type = MOVE_NORMAL) { return Move{sq_of(from), sq_of(to), type, 0}; }
