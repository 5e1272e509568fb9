#include "frontend/game_end.h"

#include <cstdio>

#include "board/attack.h"
#include "board/moves.h"
#include "search/draw_rules.h"

int game_over;   // set when a result line is printed; only setup clears it

// Piece material that decides whether mate is still possible (pawns apart).
constexpr int LONE_KNIGHT = KNIGHT_VALUE;
constexpr int LONE_BISHOP = BISHOP_VALUE;
constexpr int MATING_MATERIAL = ROOK_VALUE;   // a rook or more can mate; below it at most a minor is left

namespace {

void announce(const char *line) {
    printf("%s\n", line);
    game_over = 1;
}

int square_colour_of(int sq) { return (file_of(sq) + row_of(sq)) & 1; }

int bishop_square(int c) {
    for (int sq = 0; sq < 64; sq++)
        if (piece[sq] == BISHOP && colour[sq] == c) return sq;
    return -1;
}

// Neither side can mate: no pawns, and each side has at most one minor piece,
// except the pairs where a helpmate exists (knight against a minor piece,
// bishops on squares of different colours).
bool insufficient_material() {
    if (white_pawn_material != 0 || black_pawn_material != 0) return false;
    if (white_piece_material >= MATING_MATERIAL || black_piece_material >= MATING_MATERIAL) return false;
    int w = white_piece_material, b = black_piece_material;
    if (w == LONE_KNIGHT) return b != LONE_KNIGHT && b != LONE_BISHOP;
    if (w == LONE_BISHOP) {
        if (b == LONE_KNIGHT) return false;
        if (b == LONE_BISHOP) return square_colour_of(bishop_square(WHITE)) == square_colour_of(bishop_square(BLACK));
        return true;
    }
    return true;
}

}  // namespace

void check_game_end(int count, Move *list) {
    if (first_legal(list, count) < 0) {
        int king = side == WHITE ? white_king_sq : black_king_sq;
        if (!is_attacked(king, side)) announce("1/2-1/2 {Stalemate}");
        else if (side == WHITE) announce("0-1 {Black mates}");
        else announce("1-0 {White mates}");
        return;
    }
    if (fifty_count > 0 && earlier_occurrences() == REPETITIONS_BEFORE_THIRD) {
        announce("1/2-1/2 {Draw by repetition}");
        return;
    }
    if (fifty_count >= FIFTY_MOVE_PLIES) {
        announce("1/2-1/2 {Draw by 50 move rule}");
        return;
    }
    if (insufficient_material()) announce("1/2-1/2 {Draw by insufficient material}");
}
