// Helpers shared by the evaluation tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "eval/cache.h"
#include "eval/evaluate.h"
#include "frontend/game.h"
#include "search/tt.h"
#include "tests/helpers/files.h"

// The squares the knight, bishop, rook or queen on s attacks, found by
// walking the board arrays from it (none for other men).
inline uint64_t squares_piece_attacks(int s) {
    static const int KNIGHT_JUMP[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    static const int LINE[8][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    const auto on_board = [](int r, int f) { return r >= 0 && r < 8 && f >= 0 && f < 8; };
    const int p = piece[s], r = row_of(s), f = file_of(s);
    uint64_t attacked = 0;
    if (p == KNIGHT)
        for (const auto &j : KNIGHT_JUMP)
            if (on_board(r + j[0], f + j[1])) attacked |= uint64_t(1) << ((r + j[0]) * 8 + f + j[1]);
    if (p != BISHOP && p != ROOK && p != QUEEN) return attacked;
    for (int d = p == ROOK ? 4 : 0; d < (p == BISHOP ? 4 : 8); d++)
        for (int tr = r + LINE[d][0], tf = f + LINE[d][1]; on_board(tr, tf); tr += LINE[d][0], tf += LINE[d][1]) {
            attacked |= uint64_t(1) << (tr * 8 + tf);
            if (piece[tr * 8 + tf] != EMPTY) break;
        }
    return attacked;
}

// The mobility of the knight, bishop, rook or queen on sq from the board
// arrays: the empty squares among those it attacks (captures not counted).
inline int walked_mobility(int sq) {
    int count = 0;
    for (uint64_t b = squares_piece_attacks(sq); b; b &= b - 1) count += piece[__builtin_ctzll(b)] == EMPTY;
    return count;
}

// Root material snapshot as a search from the current position would take it.
inline void snapshot_root_material() {
    root_white_piece_material = white_piece_material;
    root_black_piece_material = black_piece_material;
    root_white_pawn_material = white_pawn_material;
    root_black_pawn_material = black_pawn_material;
}

// Full-window evaluation that ignores whatever the cache holds.
inline int evaluate_uncached() {
    ecache_forget_position();
    return evaluate(-MATE_SCORE, MATE_SCORE);
}

inline EvalCacheEntry &cache_slot() { return eval_cache[hash_key % ecache_entries]; }

// The position with the board turned top to bottom, the colours swapped and
// the other side to move (no castling rights, no en-passant square).
inline std::string mirrored_fen() {
    static const char LETTER[6] = {'p', 'n', 'b', 'r', 'q', 'k'};
    std::string out;
    for (int row = 0; row < 8; row++) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            int from = (row * 8 + file) ^ 56;
            if (piece[from] == EMPTY) {
                empty++;
                continue;
            }
            if (empty) out += char('0' + empty);
            empty = 0;
            char c = LETTER[piece[from]];
            // the colour swaps: a black piece becomes a white one
            out += colour[from] == BLACK ? char(c - 'a' + 'A') : c;
        }
        if (empty) out += char('0' + empty);
        if (row < 7) out += '/';
    }
    out += side == WHITE ? " b - -" : " w - -";
    return out;
}

// Everything of the position that the evaluation must leave alone.
struct PositionState {
    int colour_[64], piece_[64];
    int scalars[24];
    uint64_t key;
};

inline PositionState position_state() {
    PositionState s;
    memcpy(s.colour_, colour, sizeof colour);
    memcpy(s.piece_, piece, sizeof piece);
    int v[24] = {side, white_king_sq, black_king_sq, white_pawns, white_knights, white_bishops, white_rooks,
                 white_queens, black_pawns, black_knights, black_bishops, black_rooks, black_queens,
                 white_piece_material, black_piece_material, white_pawn_material, black_pawn_material,
                 castle_rights, ep_square, fifty_count, ply, history_count, computer_side, 0};
    memcpy(s.scalars, v, sizeof v);
    s.key = hash_key;
    return s;
}

inline bool same_state(const PositionState &a, const PositionState &b) {
    return memcmp(a.colour_, b.colour_, sizeof a.colour_) == 0 && memcmp(a.piece_, b.piece_, sizeof a.piece_) == 0 &&
           memcmp(a.scalars, b.scalars, sizeof a.scalars) == 0 && a.key == b.key;
}

// A random placement with one king a side, at most eight pawns a side (never
// on the first or last rank) and a piece set drawn to land in any phase.
inline std::string random_placement_fen(std::mt19937 &rng) {
    char board[64];
    memset(board, 0, sizeof board);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto place = [&](char c, bool pawn) {
        for (;;) {
            int sq = pawn ? pick(8, 55) : pick(0, 63);
            if (board[sq]) continue;
            board[sq] = c;
            return;
        }
    };
    // the kings first, not next to each other
    int wk = pick(0, 63), bk;
    auto apart = [](int a, int b) {
        int dr = (a >> 3) - (b >> 3), df = (a & 7) - (b & 7);
        return dr * dr > 1 || df * df > 1;
    };
    do bk = pick(0, 63);
    while (!apart(wk, bk));
    board[wk] = 'K';
    board[bk] = 'k';
    const int richness = pick(0, 3);   // 0: bare endings ... 3: near full armies
    for (int c = 0; c < 2; c++) {
        auto letter = [&](char l) { return c == 0 ? char(l - 'a' + 'A') : l; };
        int pawns = pick(0, 8);
        int max_minor = richness == 0 ? 1 : 2;
        int knights = pick(0, max_minor), bishops = pick(0, max_minor);
        int rooks = richness == 0 ? pick(0, 1) : pick(0, 2);
        int queens = richness >= 2 ? pick(0, 1) : (pick(0, 3) == 0);
        if (richness == 3) {
            knights = pick(1, 2);
            bishops = pick(1, 2);
            rooks = 2;
            queens = 1;
        }
        for (int i = 0; i < pawns; i++) place(letter('p'), true);
        for (int i = 0; i < knights; i++) place(letter('n'), false);
        for (int i = 0; i < bishops; i++) place(letter('b'), false);
        for (int i = 0; i < rooks; i++) place(letter('r'), false);
        for (int i = 0; i < queens; i++) place(letter('q'), false);
    }
    std::string out;
    for (int row = 0; row < 8; row++) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            char c = board[row * 8 + file];
            if (!c) {
                empty++;
                continue;
            }
            if (empty) out += char('0' + empty);
            empty = 0;
            out += c;
        }
        if (empty) out += char('0' + empty);
        if (row < 7) out += '/';
    }
    out += pick(0, 1) ? " w - -" : " b - -";
    return out;
}

// The same, drawn again until setup accepts it (the side not to move may not be
// in check); the position is left set up.
inline std::string random_position_fen(std::mt19937 &rng) {
    for (;;) {
        std::string fen = random_placement_fen(rng);
        if (set_up_new_game(fen.c_str())) return fen;
    }
}

// FEN lines of a data file (the first four fields of each, so that an EPD
// line's operations are dropped); comment lines are skipped.
inline std::vector<std::string> fen_lines(const std::string &path_in_repository) {
    std::vector<std::string> out;
    std::ifstream in = open_data_file(path_in_repository);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::string fen;
        int fields = 0;
        for (char c : line) {
            if (c == ';' || (c == ' ' && ++fields == 4)) break;
            fen += c;
        }
        out.push_back(fen);
    }
    return out;
}
