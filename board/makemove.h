// Playing moves on the one global position and taking them back.
#pragma once

#include "board/position.h"

// Plays a pseudo-legal move (one generate_moves wrote). Returns 1 when it was
// legal and is now on the board, 0 when it was refused; a refused move leaves
// every variable of the position exactly as it was. Refused are: moves that
// leave the own king attacked, castling whose path test fails, castling in a
// variant other than normal and fischerandom, and every move once the game
// history is full (GAME_HISTORY_SIZE records), since nothing could take it back.
int make_move(Move m);

// How many of count moves (from generate_moves) make_move would accept, with
// the position left as it is. Most are judged without being played: by the
// pins and the check make would look at itself, or, when the king moves or
// stands in check, on the board arrays alone; castling and en passant are
// played and taken back.
int count_legal_moves(const Move *list, int count);

// The men of the side to move whose moves make_move looks at closely: its
// king and the men pinned to it, or every man when the king stands in check.
// A move of any other man (castling and en passant aside) is legal.
uint64_t watched_men();

// Takes back the move of the last history record; history_count must be > 0.
void unmake_move();

// 1 when the side to move is in check (is_attacked on its king), else 0. The
// answer is remembered for the position, and make_move needs it for every
// move it plays from there, so a search that asks first pays for it once.
int king_in_check();

// What a search needs free in the history: room for its deepest line, with
// plenty to spare.
constexpr int HISTORY_SEARCH_ROOM = 256;

// A long game or analysis session would fill the history, and a full history
// refuses every move. Once fewer than HISTORY_SEARCH_ROOM records are free,
// this drops the records before the last irreversible move (no position among
// them can occur again), keeping at most half the history in any case, and
// always an even number so that history_count keeps the side's parity.
// Call it between searches only (ply 0). Returns the number of records dropped.
int trim_history();

// Passing the move to the other side (the search's null move): pushes a record
// with no_move so that unmake_null_move can restore key, en-passant square,
// castling rights and fifty counter. The caller makes sure the history has room.
void make_null_move();
void unmake_null_move();

// The piece a promotion type creates, indexed by move type.
constexpr int PROMOTED_PIECE[9] = {EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, QUEEN, ROOK, BISHOP, KNIGHT};

// The key hash_key will have once make_move has played m (not castling, whose
// key this only approximates), worked out without touching the board: the
// search asks for the tables' entries of a position before it gets there.
inline uint64_t key_after_move(const Move &m) {
    const int s = side, e = 1 - s;
    const int from = m.from, to = m.to, type = m.type;
    const int mover = piece[from], captured = piece[to];
    const int arrives = is_promotion(type) ? PROMOTED_PIECE[type] : mover;
    uint64_t key = hash_key ^ zobrist_side[s] ^ zobrist_side[e] ^ zobrist_piece[s][mover][from] ^
                   zobrist_piece[s][arrives][to];
    if (captured != EMPTY) key ^= zobrist_piece[e][captured][to];
    if (type == MOVE_EP) key ^= zobrist_piece[e][PAWN][s == WHITE ? to + 8 : to - 8];
    if (ep_square != -1) key ^= zobrist_ep[ep_square];
    if (type == MOVE_DOUBLE) key ^= zobrist_ep[s == WHITE ? to + 8 : to - 8];
    const int rights = castle_rights & castle_mask[to] & castle_mask[from];
    if (rights != castle_rights) key ^= zobrist_castle[castle_rights] ^ zobrist_castle[rights];
    return key;
}
