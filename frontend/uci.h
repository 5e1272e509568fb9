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

// The UCI-only settings of the option table (frontend/options.h).
int uci_ponder_option();
bool uci_set_ponder_option(int on, const char *, char *reason);
int uci_chess960_option();
bool uci_set_chess960_option(int on, const char *, char *reason);
int uci_analyse_mode_option();
bool uci_set_analyse_mode_option(int on, const char *, char *reason);
