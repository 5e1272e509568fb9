// The rules that end a game in a position other than by mate: threefold
// repetition and the fifty-move rule, judged on the game as it stands, its
// history included. The result the engine claims and the variations it shows
// both go by them.
#pragma once

#include "board/position.h"

constexpr int FIFTY_MOVE_PLIES = 100;           // plies without a capture or pawn move that draw the game
constexpr int REPETITIONS_BEFORE_THIRD = 2;     // earlier occurrences that make the current one the third

// Earlier occurrences of the current position since the last capture or pawn
// move, counted among the records the history really holds (a result or a
// finished game empties the history while the fifty-move count goes on). A
// position counts as the same when the same side is to move with the same
// men, castling rights and en-passant capture: a double step that no pawn
// can take en passant leaves a position equal to the one without it.
int earlier_occurrences();

// Whether the game is drawn here by threefold repetition or the fifty-move
// rule (a side without a legal move aside).
bool drawn_by_rule();
