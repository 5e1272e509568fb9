// Attack detection straight on the board arrays.
#pragma once

#include <cstdint>

// 1 when a piece of the opponent of `defender` attacks `sq`, else 0. The content of
// the square itself does not matter.
int is_attacked(int sq, int defender);

// The part of is_attacked that looks along the one ray from sq that passes
// `through`: the square of the first man on it when that is an enemy that
// attacks sq from there, -1 when it is not or the two squares share no line.
// A knight is never seen this way.
int attacker_along(int sq, int through, int defender);

// The square of the one enemy man that attacks sq, or -1 when there is none
// or more than one (the king of `defender` in double check).
int sole_attacker(int sq, int defender);

// 1 when a knight on a would attack b, else 0.
int knight_jump(int a, int b);

// The defender's men that stand alone between `sq` and an enemy rook, bishop
// or queen on the same line, as a set of squares (bit n = square n): a man
// that leaves the line would expose the square. Lines of a kind the enemy has
// no slider for (by its piece counts, which must match the board) are skipped.
uint64_t pinned_men(int sq, int defender);

// 1 when the man on `man` is one of pinned_men(sq, defender), found on its
// own line alone.
int is_pinned_to(int sq, int man, int defender);

// The direction (0..7) of the line from `from` that passes `to`, or -1 when
// the two squares share no line; equal results mean the same side of `from`.
int line_direction(int from, int to);
