// The variant the game is played in: the word the GUI named it by, and which
// of the engine's own variants that word is.
#pragma once

// The engine's variants, and VARIANT_OTHER for any other word a GUI names:
// such a game is played without castling and without the book.
enum Variant { VARIANT_NORMAL, VARIANT_NOCASTLE, VARIANT_FISCHERANDOM, VARIANT_OTHER };

// The names of the engine's own variants, by Variant.
constexpr const char *VARIANT_NAMES[] = {"normal", "nocastle", "fischerandom"};

constexpr int VARIANT_NAME_SIZE = 256;

// Both are written only by set_variant and set_variant_name, so that they
// always agree. "normal" until one of them is called.
extern char variant_name[VARIANT_NAME_SIZE];   // "normal", "nocastle", "fischerandom" or the GUI's word
extern Variant game_variant;                   // which variant variant_name is

// One of the engine's own variants (not VARIANT_OTHER).
void set_variant(Variant v);

// The variant a GUI or a command line names, any word: kept as it is (cut to
// VARIANT_NAME_SIZE - 1 characters), VARIANT_OTHER unless it names one of
// the engine's own.
void set_variant_name(const char *name);
