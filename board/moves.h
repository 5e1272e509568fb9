// The small questions about generated moves that every folder above the
// board asks (is this one legal, which of a list is the move named, the
// material that measures the game's phase), and the changes a game makes to
// the position outside any search.
#pragma once

#include "board/position.h"

// The same move: from and to squares and type.
inline bool same_move(const Move &a, const Move &b) { return a.from == b.from && a.to == b.to && a.type == b.type; }

// The same squares, whatever the type (a killer or hash move matches the
// generated move of the same squares).
inline bool same_squares(const Move &a, const Move &b) { return a.from == b.from && a.to == b.to; }

// Whether make_move accepts the generated move m; the position stays as it was.
bool try_move(const Move &m);

// Index of the first move of list that make_move accepts, -1 when there is
// none (mate or stalemate).
int first_legal(const Move *list, int count);

// Index of the move of list with m's squares and type, when make_move accepts
// it; else -1. play_legal leaves that move played as a move of the game
// (play_game_move).
int find_legal(const Move *list, int count, const Move &m);
int play_legal(const Move *list, int count, const Move &m);

// The game's own moves, played and taken back between searches: the
// position they lead to is the root of the next search, so ply stays 0.
// play_game_move returns what make_move returned; take_back_game_move needs
// history_count > 0.
int play_game_move(const Move &m);
void take_back_game_move();

// The game's moves are forgotten, the position stays: none can be taken
// back, and no position before this one counts for a repetition.
void forget_game_history();

// Gives the move to side s without a move being played (a GUI that sets the
// side to move): the key follows the side, the en-passant square goes (the
// side that made the double step cannot take it), and the game history is
// forgotten, since taking a move back would no longer lead to the positions
// it recorded. Refused (false, nothing changed) when the king of the side
// not to move would then stand in check; true, and nothing changed, when s
// is to move already.
bool give_move_to(int s);

// Both sides' piece and pawn material, the measure of the game phase.
inline int both_sides_material() {
    return white_piece_material + black_piece_material + white_pawn_material + black_pawn_material;
}
