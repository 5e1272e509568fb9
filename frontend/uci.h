// The UCI protocol driver: the engine's conversation with a GUI or match
// runner that speaks the Universal Chess Interface.
#pragma once

// Answers the uci command that started it (identity, options, uciok), loads
// the book and the bitbases, then runs the protocol until quit or the end of
// input.
void run_uci();

struct SearchLimits;

// The limits of the words after go (cut into words), for the position set up
// and the options in force: what the driver hands the search. The tests read
// the budgets of the clock words through it.
void read_go_limits(char **words, int count, SearchLimits &go);
