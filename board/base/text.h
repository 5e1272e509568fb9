// Outside text (a file or folder name, a GUI's word) inside one line of the
// engine's output.
#pragma once

#include <string>

#include "board/base/file.h"

// Why a value or a file was refused, for the one line that says so; it may
// name two files.
constexpr int REASON_SIZE = 2 * FILE_NAME_SIZE + 256;
void set_reason(char *reason, const char *format, ...) __attribute__((format(printf, 2, 3)));

// The text with every character that would break the line it stands in
// replaced by '?': a line feed, a carriage return or any other control
// character, and with quoted set also a double quote, which would end the
// value of an xboard feature option="..." (the protocol has no escape).
std::string one_line_text(const char *text, bool quoted = false);
