// Helpers shared by the Polyglot book tests: move fields and entries written
// as a book file holds them, and moves as text.
#pragma once

#include <cstdint>
#include <string>

#include "board/fen.h"
#include "board/movegen.h"
#include "book/polyglot.h"
#include "tests/helpers/engine.h"

// A move field from coordinates with an optional promotion letter ("e7e8q").
inline uint16_t polyglot_code_of(const char *text) {
    int to_file = text[2] - 'a', to_rank = text[3] - '1';
    int from_file = text[0] - 'a', from_rank = text[1] - '1';
    int promotion = text[4] ? (int)(std::string("nbrq").find(text[4]) + 1) : 0;
    return (uint16_t)(to_file | to_rank << 3 | from_file << 6 | from_rank << 9 | promotion << 12);
}

// One 16-byte entry, highest byte first, learning field 0.
inline std::string polyglot_entry(uint64_t key, uint16_t code, int weight) {
    std::string out;
    for (int i = 7; i >= 0; i--) out += (char)(key >> (8 * i) & 0xFF);
    out += (char)(code >> 8), out += (char)(code & 0xFF);
    out += (char)(weight >> 8 & 0xFF), out += (char)(weight & 0xFF);
    return out + std::string(4, '\0');
}

inline std::string polyglot_entry(uint64_t key, const char *move, int weight) {
    return polyglot_entry(key, polyglot_code_of(move), weight);
}

// The Polyglot key of a position given as FEN (it becomes the current one).
inline uint64_t polyglot_key_of(const char *fen) {
    setup_or_fail(fen);
    return polyglot_key();
}

// The engine's text of a move, without the trailing blank of a non-promotion.
inline std::string move_text_of(const Move &m) {
    char s[8];
    move_to_text(m, s);
    std::string t(s);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}
