// Line input from standard input, read straight from the descriptor so that
// the readiness test also sees lines that arrived together with earlier ones.
#pragma once

#include "board/base/file.h"

// A protocol line holds a command and a file or folder name of any length
// the system takes.
constexpr int INPUT_LINE_SIZE = FILE_NAME_SIZE + 256;

// Reads the next line into buf (at most size - 1 characters, without the line
// end; a carriage return before the line feed is dropped). The rest of a line
// longer than that is discarded. Waits for input. Returns 1, or 0 at end of
// input.
int read_line(char *buf, int size);

// 1 when a line (or the end of input) can be read without waiting.
int input_waiting();

// Like read_line but leaves the line in place; only when input_waiting().
int peek_line(char *buf, int size);

// 1 once the end of input has been seen and nothing is left to read.
int input_at_end();

// 1 when the line last read or peeked was longer than the room it was given
// (or than the input buffer) and reached the caller cut short.
int input_line_cut();

// Forgets every byte read and the end of input: the next read starts afresh
// on descriptor 0 (for a driver run more than once in one process).
void reset_input();
