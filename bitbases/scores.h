// What the bitbase library answers a probe, shared by the library and the
// engine: one scale for both sides of the call.
#pragma once

// The longest name of a tables folder the library takes: the Gaviota reader
// writes each table's name, folder first, into a buffer of 1024 characters
// and does not look at the length.
constexpr int BITBASE_TABLES_FOLDER_MAX = 1000;

// The library knows nothing about the position (or cannot be asked about it).
constexpr int BITBASE_NO_INFO = 99999;

// A win for the side to move, mate in N plies with best play, is
// BITBASE_WIN_SCORE - N; a loss in N plies its negative; a draw 0. The scale
// lies below the search's mate scores, so that a table win never looks like a
// mate the search has proven, and far above anything the evaluation gives a
// position with so few men, so that a proven win is never traded for a
// promising one. A shorter win scores higher, which is what makes the search
// drive towards the mate.
constexpr int BITBASE_WIN_SCORE = 30000;
// Longer distances are not answered; no known ending with five men or fewer
// needs more.
constexpr int BITBASE_LONGEST_WIN = 500;
// The search adds its distance from the root to the table's: a bitbase win
// seen anywhere in the search scores at least BITBASE_MATE_BOUND, a loss at
// most its negative. Below them, down to BITBASE_WIN_BOUND, lie the wins of
// the Syzygy tables, which know no distance to mate (bitbases/syzygy.h):
// every table win scores at least BITBASE_WIN_BOUND, and counts its plies
// from the root as a mate does.
constexpr int BITBASE_MATE_BOUND = 29400;
constexpr int BITBASE_WIN_BOUND = 29000;

// Whether a search score is a win or loss the bitbases know (a distance to
// mate) rather than an evaluation, a mate the search found or a Syzygy result.
constexpr bool is_bitbase_score(int score) {
    return (score >= BITBASE_MATE_BOUND && score <= BITBASE_WIN_SCORE) ||
           (score <= -BITBASE_MATE_BOUND && score >= -BITBASE_WIN_SCORE);
}
