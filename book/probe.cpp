#include "book/probe.h"

int book_miss_count;   // consecutive probes that found no candidate; reset by every setup

int probe_rebel_book(Move *) { return 0; }
