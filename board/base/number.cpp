#include "board/base/number.h"

namespace {

constexpr int DECIMAL_BASE = 10;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The sign and digits at text; end is set past them. False without a digit.
bool read_digits(const char *text, int64_t &value, const char *&end) {
    const char *p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    if (!is_digit(*p)) return false;
    // gathered as a negative number, whose range reaches one further than the positive one
    int64_t v = 0;
    bool saturated = false;
    for (; is_digit(*p); p++) {
        const int digit = *p - '0';
        if (saturated || v < (INT64_MIN + digit) / DECIMAL_BASE) saturated = true;
        else v = v * DECIMAL_BASE - digit;
    }
    if (saturated) value = negative ? INT64_MIN : INT64_MAX;
    else if (negative) value = v;
    else value = v == INT64_MIN ? INT64_MAX : -v;
    end = p;
    return true;
}

}  // namespace

bool read_integer(const char *word, int64_t &value) {
    const char *end = nullptr;
    int64_t v;
    if (!word || !read_digits(word, v, end) || *end != '\0') return false;
    value = v;
    return true;
}

bool read_integer_in(const char *word, int64_t low, int64_t high, int64_t &value) {
    int64_t v;
    if (!read_integer(word, v) || v < low || v > high) return false;
    value = v;
    return true;
}

bool read_int_in(const char *word, int low, int high, int &value) {
    int64_t v;
    if (!read_integer_in(word, low, high, v)) return false;
    value = int(v);
    return true;
}

const char *read_leading_integer(const char *text, int64_t &value) {
    if (!text) return nullptr;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) text++;   // white space, as in a line
    const char *end = nullptr;
    int64_t v;
    if (!read_digits(text, v, end)) return nullptr;
    value = v;
    return end;
}

int clamp_to_int(int64_t value, int low, int high) {
    if (value < low) return low;
    if (value > high) return high;
    return int(value);
}
