// Setting up a position from FEN text.
#pragma once

// The start position in the engine's compact form: placement, side letter,
// castling field and en-passant field run together.
constexpr const char *START_POSITION = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-";

// Replaces the whole position by the one the text describes, with an empty
// game record; what the engine knew of the game before is new_game's to forget.
// Accepts the compact form and the usual blank-separated FEN fields (of the
// move counters the halfmove clock is taken, as the fifty-move count). Returns 1 on success; 0 when the text is not a
// legal-looking position, and then nothing at all has changed.
int setup_position(const char *text);

// The current position as a standard FEN (Chess960 rights as rook files when
// the variant is fischerandom), for tools and tests.
void position_to_fen(char *out, int size);
