// The command tables of the console and the two protocol drivers: a word of
// the line picks the handler that runs it.
#pragma once

#include <cstddef>
#include <cstring>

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
