// Whole numbers read from outside the engine: the GUI's commands, the console,
// kestrun.ini and the program's arguments. Each is read whole and checked
// against its range; a number too large for any variable never wraps round
// into a small one (xboard's "memory 4294967304" is no request for 8 MB).
#pragma once

#include <cstdint>

// The decimal integer that fills the whole word: an optional sign, then
// digits, nothing else (no blanks, no fraction, no letters). A value past
// what 64 bits hold reads as the nearer of INT64_MIN and INT64_MAX, so that
// it fails every range test. False when the word is no such integer.
bool read_integer(const char *word, int64_t &value);

// read_integer, and the value within [low, high]; value is left unchanged
// when the word is refused.
bool read_integer_in(const char *word, int64_t low, int64_t high, int64_t &value);
bool read_int_in(const char *word, int low, int high, int &value);

// The decimal integer that begins text (after white space): an optional sign and
// digits, read as read_integer reads them. What follows is left unread:
// xboard writes fractions ("st 2.5", an increment of "0.1") where the engine
// counts whole seconds. Returns the first character after the digits, or
// nullptr (value unchanged) when text does not begin with an integer.
const char *read_leading_integer(const char *text, int64_t &value);

// value brought into [low, high]: a clock longer than the engine counts is
// as good as its longest one.
int clamp_to_int(int64_t value, int low, int high);
