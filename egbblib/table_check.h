// Whether a Gaviota table file can be handed to the probing code. The reader
// trusts a table's index: it reads the block offsets at the front of the
// file and seeks and reads by them, and it keeps a file whose index it could
// not read as if it were sound. An empty file, a download cut short or a file
// of random bytes then sends it past its buffers (a crash in the middle of a
// game), so a table is checked against what the reader will ask of it first.
#pragma once

#include <cstdint>

// The positions of one side to move in the table of an endgame, named as the
// table files are ("kqkr": the white men, king first, then the black ones);
// 0 for a name that is no endgame of at most five men.
uint64_t gaviota_table_positions(const char *endgame);

// Why the table of that endgame in the open file fd cannot be read, or
// nullptr when the file is sound: a header, an index with exactly the blocks
// the reader counts on for the endgame, blocks in order that fit the
// reader's buffer, and all of them within the file.
const char *gaviota_table_fault(int fd, const char *endgame);
