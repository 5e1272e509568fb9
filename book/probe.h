// Choosing a book move at the root.
#pragma once

#include "board/position.h"

extern int book_miss_count;   // consecutive probes without a candidate

// Looks the current position up in the loaded book. Returns 1 and the move
// (one of the generated moves, already checked legal) when the book has one.
int probe_rebel_book(Move *move);
