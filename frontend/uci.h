// The UCI protocol driver: the engine's conversation with a GUI or match
// runner that speaks the Universal Chess Interface.
#pragma once

// Answers the uci command that started it (identity, options, uciok), loads
// the book and the bitbases, then runs the protocol until quit or the end of
// input.
void run_uci();
