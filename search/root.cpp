#include "search/root.h"

Move root_search() { return no_move; }
