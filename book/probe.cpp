#include "book/probe.h"

int book_miss_count;   // consecutive probes that found no candidate; reset by every setup
