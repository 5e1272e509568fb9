// Whole numbers from outside: read whole, within their range, never wrapped.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/base/number.h"

namespace {

// Runs the integer readers and clamp_to_int over words at and past the edges of their ranges. Each
// reader tells success by its return value and writes the number through a reference, so the tests
// load that variable beforehand and check that a refusal leaves it alone. A word too long for 64
// bits still counts as read, as the nearer limit, and it is the range check that turns it away.
struct WordCase {
    const char *word;
    bool read;       // read_integer takes it
    int64_t value;   // what it reads as
};

TEST(Number, WholeWords) {
    const WordCase cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-7", true, -7},
        {"+5", true, 5},
        {"007", true, 7},
        {"9223372036854775807", true, INT64_MAX},
        {"-9223372036854775808", true, INT64_MIN},
        // past 64 bits: the nearer end, which no range test lets through
        {"9223372036854775808", true, INT64_MAX},
        {"99999999999999999999999999", true, INT64_MAX},
        {"-99999999999999999999999999", true, INT64_MIN},
        // anything but sign and digits is no number
        {"", false, 0},
        {"-", false, 0},
        {"+-1", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"5x", false, 0},
        {"2.5", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
    };
    for (const WordCase &c : cases) {
        // No accepted row reads as -1, so this start value shows whether a refused word wrote
        // anything.
        int64_t v = -1;
        EXPECT_EQ(read_integer(c.word, v), c.read) << c.word;
        if (c.read) EXPECT_EQ(v, c.value) << c.word;
        else EXPECT_EQ(v, -1) << c.word << ": a refused word leaves the value";
    }
    int64_t v = -1;
    EXPECT_FALSE(read_integer(nullptr, v));
}

TEST(Number, RangesRefuseWhatWouldWrap) {
    int n = 17;
    // the low 32 bits of these are 8 and 4: they must not be taken as such
    EXPECT_FALSE(read_int_in("4294967304", 1, 1 << 30, n));
    EXPECT_FALSE(read_int_in("4294967300", 1, 64, n));
    // This is 1 - 2^32, whose low 32 bits are 1: wrapped, it would fall inside -100 to 100.
    EXPECT_FALSE(read_int_in("-4294967295", -100, 100, n));
    EXPECT_EQ(n, 17);
    EXPECT_TRUE(read_int_in("64", 1, 64, n));
    EXPECT_EQ(n, 64);
    EXPECT_FALSE(read_int_in("65", 1, 64, n));
    EXPECT_TRUE(read_int_in("1", 1, 64, n));
    EXPECT_FALSE(read_int_in("0", 1, 64, n));
    EXPECT_TRUE(read_int_in("2147483647", INT32_MIN, INT32_MAX, n));
    EXPECT_EQ(n, INT32_MAX);
    EXPECT_FALSE(read_int_in("2147483648", INT32_MIN, INT32_MAX, n));
    int64_t big = 0;
    EXPECT_TRUE(read_integer_in("4294967295", 0, 4294967295LL, big));
    EXPECT_EQ(big, 4294967295LL);
    // The word reads as INT64_MAX, so the upper limit must be one lower for the range to exclude
    // it.
    EXPECT_FALSE(read_integer_in("9223372036854775808", 0, INT64_MAX - 1, big));
}

// Unlike read_integer, this reader skips leading blanks and tabs and accepts text after the
// digits.
TEST(Number, LeadingIntegerLeavesTheRest) {
    struct Case {
        const char *text;
        bool read;
        int64_t value;
        const char *rest;
    };
    const Case cases[] = {
        {"2.5", true, 2, ".5"},
        {"  -3 x", true, -3, " x"},
        {"\t40 5 0", true, 40, " 5 0"},
        {"4294967304", true, 4294967304LL, ""},
        {"99999999999999999999 more", true, INT64_MAX, " more"},
        {"x", false, 0, nullptr},
        {"", false, 0, nullptr},
        {"- 3", false, 0, nullptr},
    };
    for (const Case &c : cases) {
        int64_t v = -1;
        const char *rest = read_leading_integer(c.text, v);
        EXPECT_EQ(rest != nullptr, c.read) << c.text;
        // A refused text gives a null rest, which must not reach std::string below.
        if (!c.read) continue;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(std::string(rest), c.rest) << c.text;
    }
    // The limits apply to the 64-bit value; cut to 32 bits first, INT64_MAX would become -1 and
    // clamp to 0.
    EXPECT_EQ(clamp_to_int(INT64_MAX, 0, 99), 99);
    EXPECT_EQ(clamp_to_int(INT64_MIN, -5, 5), -5);
    EXPECT_EQ(clamp_to_int(3, -5, 5), 3);
}

}  // namespace
