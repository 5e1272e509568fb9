// The outside endgame bitbase library, loaded at run time.
#pragma once

extern int bitbases_available;

void load_bitbases();
void unload_bitbases();
