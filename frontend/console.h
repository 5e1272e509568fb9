// The console started by hand: prompt, test commands, and the switch to xboard mode.
#pragma once

void print_banner();

// Runs the console until quit, xboard or end of input; returns the exit status.
int run_console();

// Frees what the engine holds: bitbase library, book buffers, both tables.
void release_all();
