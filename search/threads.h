// Several threads searching the same root over the shared transposition
// table. Each thread has its own position, ordering memory, counters and
// evaluation cache (the thread_local globals); the main thread polls the clock
// and the input, prints, and its result is the one played. The helpers are
// started once and then woken for every search.
#pragma once

#include <cstdint>

constexpr int MAX_THREADS = 64;
constexpr int MAIN_THREAD = 0;

// The moves this thread made in its search: each thread's own, for one
// search (zeroed when the thread starts it); total_node_count adds them up.
extern thread_local int64_t node_count;

extern thread_local int thread_index;   // MAIN_THREAD, or 1, 2, ... for the helpers: for the thread's life

// Threads that search, the main one included.
int search_thread_count();

// Starts or ends helpers so that n threads search (n is brought into 1 ..
// MAX_THREADS); each new helper gets an evaluation cache as large as the main
// thread's. Only between searches. 0 when a cache cannot be allocated: the
// count then stays as it was. When the system will not start every thread
// asked for, the helpers that did start stay and search: search_thread_count
// then tells how many threads there are.
int set_search_threads(int n);

// Wakes every helper to run work on its own thread; work reads what the main
// thread prepared before the call.
void start_helpers(void (*work)());

// Tells the helpers to stop and waits until each has returned from its work.
void stop_helpers();

// A helper's polling point: publishes its node count; true once the main
// thread has ended the search.
bool helper_poll();

// The main thread's node_count plus the counts the helpers have published.
int64_t total_node_count();
