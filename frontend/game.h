// What both protocol drivers do with the game: start a new one on the
// position just set up, meet the legal moves of its position, and make sure
// of the move a search answers with.
#pragma once

#include "board/position.h"

// Forgets everything the engine learned or decided in the game before:
// clears the transposition table and the evaluation caches, leaves the engine
// in force mode (computer_side EMPTY), and resets the book's miss count and
// the game-over mark. Call it after each successful setup_position that
// begins a game (new, setboard, the console's commands).
void new_game();

// Empties the transposition table and every thread's evaluation cache.
void clear_tables();

// setup_position followed, on success, by new_game. Returns what the setup
// returned; a refused text changes nothing.
int set_up_new_game(const char *text);

// A long game or analysis session fills the history: between searches the
// records no repetition can reach are dropped (trim_history), and since the
// transposition table's entries carry the history length of their store as
// part of their depth, so that they would all look deep afterwards, the
// table then starts afresh. Returns the records dropped.
int trim_game_history();

// Whether the side to move has a legal move, whether m is one.
bool has_legal_move();
bool is_legal_move(const Move &m);

// The engine's answer to the position after a search, as both drivers play
// or name it: the search's move when it is a legal move here, else the first
// legal move (a search stopped before it found one), so that the engine never
// stands still on its own clock; and the reply the search's variation expects
// to that move, when the variation begins with it and the reply is legal
// after it. The position is left as it was.
struct EngineAnswer {
    Move move;       // a generated move of the position, no_move when it has none
    Move reply;      // a generated move of the position after move, or no_move
    bool searched;   // move is the search's own, not the first legal move
};
EngineAnswer answer_to_search(const Move &best);
