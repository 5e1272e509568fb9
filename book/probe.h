// Choosing a book move at the root.
#pragma once

extern int book_miss_count;   // consecutive probes without a candidate
