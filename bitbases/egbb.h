// The outside endgame bitbase library, loaded at run time.
#pragma once

constexpr int BITBASE_NO_INFO = 99999;

using egbb_probe_fn = int (*)(int player, int white_king, int black_king, int piece1, int square1, int piece2,
                              int square2, int piece3, int square3);

extern int bitbases_available;
extern int bitbase_load_type;
extern egbb_probe_fn probe_bitbase;

void load_bitbases();
void unload_bitbases();

// Probes the current position: the side to move, both kings and at most three
// other men. BITBASE_NO_INFO when the library is not loaded, the position has
// more men, or the library knows nothing.
int probe_bitbase_position();
