// Starting a new game on the position just set up.
#pragma once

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
