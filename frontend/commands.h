// The command tables of the console and the two protocol drivers: a word of
// the line picks the handler that runs it.
#pragma once

#include <cstddef>
#include <cstring>

// What separates the words of a line: blanks, tabs and the other white space.
constexpr const char *WORD_SPACE = " \t\r\n\v\f";

// The word that begins text after white space, into out (at most size - 1
// characters of it); false when text holds no word.
inline bool read_word(const char *text, char *out, size_t size) {
    text += strspn(text, WORD_SPACE);
    size_t n = strcspn(text, WORD_SPACE);
    if (n == 0 || size == 0) return false;
    if (n > size - 1) n = size - 1;
    memcpy(out, text, n);
    out[n] = '\0';
    return true;
}

// The rest of a line after its first word.
inline const char *after_word(const char *line) {
    line += strspn(line, WORD_SPACE);
    return line + strcspn(line, WORD_SPACE);
}

// What a handler tells its loop: read on, or leave.
enum Outcome { STAY, LEAVE };

// A handler of the console and of xboard: the whole line, from its first word on.
using LineHandler = Outcome (*)(const char *line);

// One entry of a table. during_search is UCI's: the command is handled while
// a search runs, where the others end the search first.
template <class Handler> struct Command {
    const char *word;
    Handler run;
    bool during_search = false;
};

// The entry of table for word, nullptr when it has none.
template <class Handler, size_t N>
const Command<Handler> *find_command(const Command<Handler> (&table)[N], const char *word) {
    for (const Command<Handler> &c : table)
        if (strcmp(word, c.word) == 0) return &c;
    return nullptr;
}
