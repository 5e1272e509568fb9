#include "search/threads.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "eval/cache.h"

thread_local int64_t node_count;
thread_local int thread_index = MAIN_THREAD;

namespace {

// Never destroyed: a program that ends without shrinking the pool must not
// meet joinable threads in a destructor, nor wait at exit for a condition
// that helpers still wait on.
std::mutex &pool_mutex = *new std::mutex;
std::condition_variable &wake_helpers = *new std::condition_variable;   // a new search, or helpers to leave
std::condition_variable &helpers_idle = *new std::condition_variable;   // the last busy helper has finished
std::vector<std::thread> &pool = *new std::vector<std::thread>;

// guarded by pool_mutex
int helper_count;                  // helpers in the pool, indexes 1 .. helper_count
uint64_t search_generation;        // counts the searches started, so a helper runs each once
int busy_helpers;                  // helpers still inside the work of the current search
int leave_from = MAX_THREADS;      // helpers with this index or above return from their loop
void (*helper_work)();

std::atomic<int> search_ending{0};                    // set by the main thread when its search ends
std::atomic<int64_t> helper_nodes[MAX_THREADS];       // node counts as the helpers last published them

void helper_loop(int index, uint64_t seen) {
    thread_index = index;
    std::unique_lock<std::mutex> lock(pool_mutex);
    for (;;) {
        wake_helpers.wait(lock, [&] { return index >= leave_from || search_generation != seen; });
        if (index >= leave_from) return;
        seen = search_generation;
        void (*work)() = helper_work;
        lock.unlock();
        ecache_use(index);
        work();
        helper_nodes[index].store(node_count, std::memory_order_relaxed);
        lock.lock();
        if (--busy_helpers == 0) helpers_idle.notify_all();
    }
}

// Starts helper `index`; false when the system refuses another thread (a
// process or address-space limit). The caller holds pool_mutex.
bool start_helper(int index) {
    try {
        pool.emplace_back(helper_loop, index, search_generation);
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

}  // namespace

int search_thread_count() { return helper_count + 1; }

int set_search_threads(int n) {
    if (n < 1) n = 1;
    if (n > MAX_THREADS) n = MAX_THREADS;
    const int wanted = n - 1;
    if (wanted < helper_count) {
        {
            std::lock_guard<std::mutex> lock(pool_mutex);
            leave_from = wanted + 1;
        }
        wake_helpers.notify_all();
        for (int i = wanted + 1; i <= helper_count; i++) pool[size_t(i - 1)].join();
        pool.resize(size_t(wanted));
        ecache_set_threads(n);
        std::lock_guard<std::mutex> lock(pool_mutex);
        helper_count = wanted;
        leave_from = MAX_THREADS;
        return 1;
    }
    // every cache first, so that a failure leaves the pool as it was
    if (!ecache_set_threads(n)) return 0;
    std::unique_lock<std::mutex> lock(pool_mutex);
    int started = helper_count;
    while (started < wanted && start_helper(started + 1)) started++;
    helper_count = started;
    lock.unlock();
    // the helpers that did start search; the caches of the others go
    if (started < wanted) ecache_set_threads(started + 1);
    return 1;
}

void start_helpers(void (*work)()) {
    if (helper_count == 0) return;
    search_ending.store(0);
    for (int i = 1; i <= helper_count; i++) helper_nodes[i].store(0, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(pool_mutex);
        helper_work = work;
        search_generation++;
        busy_helpers = helper_count;
    }
    wake_helpers.notify_all();
}

void stop_helpers() {
    if (helper_count == 0) return;
    search_ending.store(1);
    std::unique_lock<std::mutex> lock(pool_mutex);
    helpers_idle.wait(lock, [] { return busy_helpers == 0; });
}

bool helper_poll() {
    helper_nodes[thread_index].store(node_count, std::memory_order_relaxed);
    return search_ending.load(std::memory_order_relaxed) != 0;
}

int64_t total_node_count() {
    int64_t total = node_count;
    for (int i = 1; i <= helper_count; i++) total += helper_nodes[i].load(std::memory_order_relaxed);
    return total;
}
