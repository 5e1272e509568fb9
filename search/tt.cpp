#include "search/tt.h"

HashEntry *hash_table;      // allocated at start-up, zeroed by every setup
uint32_t hash_entries;      // number of entries of hash_table
int null_depth;             // depth of the last null-move or verification search started
