// The companion tool: one command table, commands implemented per subject.
#pragma once

// Each command gets the arguments after its name and returns the exit status.
int tool_perft(int argc, char **argv);
int tool_divide(int argc, char **argv);
int tool_moves(int argc, char **argv);
int tool_key(int argc, char **argv);
int tool_eval(int argc, char **argv);
int tool_book(int argc, char **argv);
int tool_search(int argc, char **argv);
int tool_syzygy(int argc, char **argv);

// Takes --variant V and --gui G out of the arguments, wherever they stand.
void tool_take_position_options(int &argc, char **argv);

// Takes the options as tool_take_position_options does, then sets up
// the position given by the remaining arguments from index `first` on, joined
// by blanks (a standard FEN of four to six fields, or the compact setup text).
// Prints a clear message and returns 0 when there is none or setup refuses it.
int tool_setup_position(int &argc, char **argv, int first);
