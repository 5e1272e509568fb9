#include "bitbases/egbb.h"

int bitbases_available;   // 1 when the library is loaded and both entry points were found
int bitbase_load_type;
egbb_probe_fn probe_bitbase;

void load_bitbases() {}
void unload_bitbases() {}
int probe_bitbase_position() { return BITBASE_NO_INFO; }
