/*
 * Masks control characters in outside text and formats refusal reasons, cutting overlong ones.
 */
#include "board/base/text.h"

#include <cstdarg>
#include <cstdio>

constexpr char REPLACEMENT = '?';
constexpr unsigned char FIRST_PRINTING = 0x20;   // below: the control characters
constexpr unsigned char DELETE = 0x7f;

std::string one_line_text(const char *text, bool quoted) {
    std::string out = text ? text : "";
    for (char &c : out) {
        // Unsigned, or UTF-8 bytes from 0x80 up could compare as negative and be replaced.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < FIRST_PRINTING || u == DELETE || (quoted && c == '"')) c = REPLACEMENT;
    }
    return out;
}

// reason must have room for REASON_SIZE bytes.
void set_reason(char *reason, const char *format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(reason, REASON_SIZE, format, args);
    va_end(args);
}
