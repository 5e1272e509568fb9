// Game-end adjudication: checkmate, stalemate, threefold repetition, the
// fifty-move rule and the endings no side can win.
#pragma once

#include "board/position.h"

extern int game_over;   // 1 once a result line has been printed, until the next new game

// Judges the position after a move of the game. `count` and `list` are the
// moves generate_moves wrote for the side to move. Prints the result line the
// xboard protocol expects and sets game_over when the game has ended.
void check_game_end(int count, Move *list);
