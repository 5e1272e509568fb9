#include "bitbases/egbb.h"

int bitbases_available;   // 1 when the library is loaded and both entry points were found

void load_bitbases() {}
void unload_bitbases() {}
