// What the search finds, in xboard's words: the mode line a search begins
// with, a thinking line for each line it finds, and the line of a book move.
// The console's test and bench speak them too, and so does kestrun-tool's
// search.
#pragma once

#include "search/report.h"

// "0 0 0 0 searching..." before a THINK search, "0 0 0 0 pondering..."
// before a PONDER search (nothing before an analysis); "0 0 0 0 Book move"
// for a book move; each line found as a thinking line, from the engine's
// side, each once. Every line is flushed.
extern const SearchReport XBOARD_REPORT;

// xboard counts time in centiseconds: the thinking line's and the clock commands'.
constexpr int MS_PER_CENTISECOND = 10;

// Prints "iteration score centiseconds nodes " and the variation, every field
// followed by a blank, and flushes standard output. A score on the bitbases'
// scale is followed by what it means, for example "(bitbase win in 23
// plies) ".
void print_thinking_line(int iteration, int score, const Move *moves, int length);
