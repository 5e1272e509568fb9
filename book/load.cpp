#include "book/load.h"

int book_loaded;   // 1 when the book may be consulted

void load_rebel_book() {}
void free_rebel_book() {}
