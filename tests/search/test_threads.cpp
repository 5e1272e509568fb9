// The parallel search: helper threads over the shared table, and what the
// main thread reports and plays. Short searches, so that the ThreadSanitizer
// build can run them all.
#include <gtest/gtest.h>
#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bitbases/egbb.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "board/position.h"
#include "eval/cache.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "search/ordering.h"
#include "search/root.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"
#include "tests/helpers/process.h"
#include "tests/helpers/in_child.h"

namespace {

constexpr int THREADS = 4;
const char *const OPENING = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2Rw KQkq-";

// Helpers for the length of one test; a fork (in_child) must find none.
struct Helpers {
    explicit Helpers(int n) {
        engine_init();   // the helpers' caches are as large as the main thread's
        EXPECT_EQ(set_search_threads(n), 1);
    }
    ~Helpers() { set_search_threads(1); }
};

void prepare(const char *fen) {
    setup_or_fail(fen);
    bitbases_available = 0;
}

struct Searched {
    Move move;
    std::vector<std::vector<std::string>> lines;   // the thinking lines, split into fields
};

// A search to the depth; time_per_move_ms as st gives it (NO_LIMIT: none).
Searched search_for(int mode, int depth, int time_per_move_ms = NO_LIMIT) {
    SearchLimits limits = depth_limits(depth, mode);
    limits.time_per_move_ms = time_per_move_ms;
    testing::internal::CaptureStdout();
    Searched r;
    r.move = root_search(limits);
    for (const std::string &line : split_lines(testing::internal::GetCapturedStdout())) {
        std::vector<std::string> fields;
        size_t at = 0;
        while (at < line.size()) {
            size_t end = line.find(' ', at);
            if (end == std::string::npos) end = line.size();
            if (end > at) fields.push_back(line.substr(at, end - at));
            at = end + 1;
        }
        if (fields.size() >= 5 && fields[0] != "0") r.lines.push_back(fields);
    }
    return r;
}

std::string move_text(const Move &m) {
    return std::string{char('a' + file_of(m.from)), char('8' - row_of(m.from)), char('a' + file_of(m.to)),
                       char('8' - row_of(m.to))};
}

int threads_of_process() {
    int n = 0;
    DIR *d = opendir("/proc/self/task");
    if (!d) return -1;
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') n++;
    closedir(d);
    return n;
}

// What the main thread shows is what it plays: the move comes from the last
// pass it reported, and the node counts only grow.
void expect_reported_move(const Searched &r, const char *what) {
    ASSERT_FALSE(r.lines.empty()) << what;
    EXPECT_TRUE(is_legal_now(r.move)) << what;
    EXPECT_EQ(r.lines.back()[4], move_text(r.move)) << what;
    for (size_t i = 1; i < r.lines.size(); i++)
        EXPECT_LE(std::stoll(r.lines[i - 1][3]), std::stoll(r.lines[i][3])) << what;
}

TEST(Threads, ThePoolIsCreatedOnceAndReused) {
    prepare(OPENING);
    {
        Helpers helpers(THREADS);
        EXPECT_EQ(search_thread_count(), THREADS);
        // counted once the pool runs: a sanitizer may add a thread of its own at the first start
        const int with_pool = threads_of_process();
        for (int i = 0; i < 5; i++) {
            Searched r = search_for(THINK, 4);
            expect_reported_move(r, "sd 4");
            EXPECT_EQ(threads_of_process(), with_pool);
        }
        EXPECT_EQ(set_search_threads(2), 1);
        EXPECT_EQ(search_thread_count(), 2);
        EXPECT_EQ(threads_of_process(), with_pool - (THREADS - 2));
        expect_reported_move(search_for(THINK, 4), "after shrinking");
        EXPECT_EQ(set_search_threads(THREADS), 1);
        EXPECT_EQ(threads_of_process(), with_pool);
        expect_reported_move(search_for(THINK, 4), "after growing again");
        EXPECT_EQ(set_search_threads(1), 1);
        EXPECT_EQ(threads_of_process(), with_pool - (THREADS - 1));
    }
    // out-of-range counts are brought into range
    EXPECT_EQ(set_search_threads(0), 1);
    EXPECT_EQ(search_thread_count(), 1);
    EXPECT_EQ(set_search_threads(-7), 1);
    EXPECT_EQ(search_thread_count(), 1);
}

TEST(Threads, FixedDepthSearchesReportEveryThreadsNodes) {
    Helpers helpers(THREADS);
    struct Case {
        const char *fen;
        int depth;
        int min_score;   // the score of the last pass is at least this
    } cases[] = {
        {OPENING, 7, -MATE_BOUND},
        {"8/8/4k3/8/2p5/8/1P3K2/8w--", 12, -MATE_BOUND},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1w--", 5, MATE_BOUND},   // back-rank mate in one
    };
    for (const Case &c : cases) {
        prepare(c.fen);
        Searched r = search_for(THINK, c.depth);
        expect_reported_move(r, c.fen);
        ASSERT_FALSE(r.lines.empty());
        EXPECT_EQ(std::stoi(r.lines.back()[0]), c.depth) << c.fen;
        EXPECT_GE(std::stoi(r.lines.back()[1]), c.min_score) << c.fen;
        // the helpers searched too, and every one has finished
        const int64_t total = total_node_count();
        EXPECT_GT(total, node_count) << c.fen;
        EXPECT_EQ(std::stoll(r.lines.back()[3]) <= total, true) << c.fen;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(total_node_count(), total) << c.fen;
    }
}

TEST(Threads, TheClockStopsEveryThread) {
    Helpers helpers(THREADS);
    prepare(OPENING);
    const auto start = std::chrono::steady_clock::now();
    Searched r = search_for(THINK, MAX_ITERATION, 300);
    const auto used =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    expect_reported_move(r, "st 0.3");
    EXPECT_LT(std::stoi(r.lines.back()[0]), MAX_ITERATION);
    // well past the budget only when the first six iterations take that long
    EXPECT_LT(used, 20000);
    const int64_t total = total_node_count();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(total_node_count(), total);
}

TEST(Threads, InputEndsPonderingAndAnalysisOfAllThreads) {
    struct Case {
        int mode;
        const char *input;
        const char *left;   // the line the driver finds afterwards
    } cases[] = {
        {PONDER, "time 3000\ne7e5\n", "time 3000"},
        {ANALYZE, ".\ne1g1\n", "e1g1"},
    };
    for (const Case &c : cases) {
        const int mode = c.mode;
        const char *left = c.left;
        int rc = in_child(
            [mode, left] {
                Helpers helpers(THREADS);
                prepare(OPENING);
                Searched r = search_for(mode, MAX_ITERATION);
                if (stop_request != 1) return 10;
                if (r.lines.empty() || !is_legal_now(r.move)) return 11;
                if (std::stoi(r.lines.back()[0]) >= 30) return 12;
                char line[INPUT_LINE_SIZE];
                if (!read_line(line, sizeof line) || std::string(line) != left) return 13;
                return 0;
            },
            300, c.input);
        EXPECT_EQ(rc, 0) << c.mode;
    }
}

// The opponent plays the expected move while every thread ponders on it: the
// main thread's poll puts the search on the clock (as the UCI driver does on
// ponderhit) while the helpers search on. The helpers must not read what the
// ponderhit rewrites, and the search then ends on the clock it was given.
namespace ponderhit_case {
constexpr int HIT_AFTER_MS = 300;
bool hit;
int hit_at_ms;   // when the ponderhit came (a clock reading)
int started_ms;

int hit_after_a_while(int mode) {
    if (mode == PONDER && !hit && clock_difference(read_clock_ms(), started_ms) >= HIT_AFTER_MS) {
        hit = true;
        hit_at_ms = read_clock_ms();
        ponder_hit();
    }
    return 0;
}
}  // namespace ponderhit_case

TEST(Threads, PonderhitWhileTheHelpersSearch) {
    using namespace ponderhit_case;
    for (int threads : {2, THREADS}) {
        SCOPED_TRACE(threads);
        Helpers helpers(threads);
        prepare("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1Rw KQkq-");
        SearchLimits limits;
        limits.mode = PONDER;
        limits.time_ms[WHITE] = limits.time_ms[BLACK] = 10000;
        limits.keep_clock_reserve = true;
        int (*driver_hook)(int) = input_stops_search;
        input_stops_search = hit_after_a_while;
        hit = false;
        started_ms = read_clock_ms();
        testing::internal::CaptureStdout();
        const Move m = root_search(limits);
        const int ended_ms = read_clock_ms();
        testing::internal::GetCapturedStdout();
        input_stops_search = driver_hook;
        ASSERT_TRUE(hit);
        EXPECT_EQ(search_mode, THINK);
        EXPECT_TRUE(is_legal_now(m));
        // a budget of a fraction of a second, from the ponderhit on: the
        // bound is loose, it catches a search that never went on the clock
        EXPECT_LT(clock_difference(ended_ms, hit_at_ms), 5000);
        const int64_t total = total_node_count();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(total_node_count(), total);
    }
}

bool table_is_empty(int index) {
    const EvalCacheEntry *t = ecache_table(index);
    for (uint32_t i = 0; i < ecache_entries; i++)
        if (t[i].key || t[i].score) return false;
    return true;
}

// Each thread evaluates into a cache of its own, and whoever clears the
// caches (Clear Hash, a new game) or gives them a new size does it for all.
TEST(Threads, EveryThreadsCacheIsClearedAndResized) {
    Helpers helpers(THREADS);
    auto search_fills_every_cache = [](const char *what) {
        prepare(OPENING);
        expect_reported_move(search_for(THINK, 6), what);
        for (int i = 0; i < THREADS; i++) EXPECT_FALSE(table_is_empty(i)) << what << ", thread " << i;
        EXPECT_EQ(ecache_table(THREADS), nullptr);
    };
    search_fills_every_cache("first search");
    clear_tables();
    for (int i = 0; i < THREADS; i++) EXPECT_TRUE(table_is_empty(i)) << "cleared, thread " << i;

    search_fills_every_cache("after clearing");
    ASSERT_EQ(set_up_new_game(OPENING), 1);
    for (int i = 0; i < THREADS; i++) EXPECT_TRUE(table_is_empty(i)) << "new game, thread " << i;

    // the helpers take the new tables, not the ones given back
    const uint32_t entries = ecache_entries;
    ASSERT_EQ(ecache_resize(2), 1);
    EXPECT_EQ(ecache_entries, 2 * entries);
    search_fills_every_cache("after resizing");
    ASSERT_EQ(ecache_resize(1), 1);

    // a helper that leaves takes its table with it, one that comes gets an empty one
    EXPECT_EQ(set_search_threads(2), 1);
    EXPECT_EQ(ecache_table(2), nullptr);
    EXPECT_EQ(set_search_threads(THREADS), 1);
    for (int i = 2; i < THREADS; i++) EXPECT_TRUE(table_is_empty(i)) << "new helper " << i;
}

// Threads hammering one table index with stores and probes of their own
// positions: a probe that hits must give back exactly what its position
// stored, never a mix with another thread's entry.
TEST(Threads, ConcurrentStoresNeverReadTorn) {
    engine_init();
    memset(hash_table, 0, size_t(hash_entries) * sizeof(HashEntry));
    constexpr int ROUNDS = 20000;
    std::vector<int> wrong(THREADS, 0), hits(THREADS, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; t++) {
        workers.emplace_back([t, &wrong, &hits] {
            ply = 0;
            null_depth = 0;
            hash_key = 0x9e3779b97f4a7c15ull * uint64_t(t + 1) % hash_entries + uint64_t(t + 1) * hash_entries;
            const Move own = {t + 1, t + 9, MOVE_NORMAL, 100 * t};
            for (int i = 0; i < ROUNDS; i++) {
                tt_store(HASH_EXACT, 10, 1000 + t, own);
                int flag, null_ok;
                Move m;
                const int s = tt_probe(0, 0, flag, m, null_ok);
                if (flag == HASH_NONE) continue;
                hits[size_t(t)]++;
                if (s != 1000 + t || !same_squares(m, own) || m.score != own.score) wrong[size_t(t)]++;
            }
        });
    }
    for (std::thread &w : workers) w.join();
    for (int t = 0; t < THREADS; t++) {
        EXPECT_EQ(wrong[size_t(t)], 0) << t;
        EXPECT_GT(hits[size_t(t)], 0) << t;
    }
}

TEST(Threads, TheEngineSearchesWithTheConfiguredThreads) {
    std::string dir = make_temp_dir();
    write_file(dir + "/kestrun.ini", "threads 3\n");
    RunResult r = run_program(KESTRUN_BINARY, "",
                              "xboard\nprotover 2\nnew\nsd 5\ngo\ncores 2\nforce\ne7e5\nsd 5\ngo\nquit\n", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("Threads: 3\n"), std::string::npos);
    EXPECT_NE(r.output.find(" smp=1 "), std::string::npos);
    int moves = 0;
    for (const std::string &line : split_lines(r.output))
        if (line.rfind("move ", 0) == 0) moves++;
    EXPECT_EQ(moves, 2);
    // the end of input, with no quit, ends it as well: the waiting helpers hold up nothing
    r = run_program(KESTRUN_BINARY, "", "xboard\nprotover 2\nnew\nsd 3\ngo\n", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("\nmove "), std::string::npos);
}

TEST(Threads, TheToolSearchesWithThreadsForAFixedTime) {
    std::string dir = make_temp_dir();
    RunResult r = run_program(KESTRUN_TOOL, std::string("search --threads 3 --time 200 64 '") + OPENING + "'", "", dir);
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> lines = split_lines(r.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("nodes ", 0), 0u) << lines.back();
    for (const char *bad : {"--threads 0", "--threads 65", "--threads", "--time 0", "--time x"})
        EXPECT_EQ(run_program(KESTRUN_TOOL, std::string("search ") + bad + " 3 test", "", dir).status, 2) << bad;
}


// Under an address-space limit with large thread stacks the system starts
// only a few of 64 threads: whichever way the count was asked for, the
// engine says so in one line, searches with the threads it has and ends
// normally (a thread that could not start used to abort it).
TEST(ThreadStart, ThreadsTheSystemRefusesAreReportedAndPlayGoesOn) {
#ifdef KESTRUN_SANITIZED
    GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#endif
    struct Case {
        const char *name;
        const char *ini;     // kestrun.ini, or empty
        const char *input;
        const char *report;  // how the refusal begins
        const char *answer;  // a line that shows the engine played on
    };
    const Case cases[] = {
        {"UCI Threads", "", "uci\nsetoption name Threads value 64\nisready\nposition startpos\ngo depth 3\n",
         "info string Threads 64: only ", "bestmove "},
        {"xboard cores", "", "xboard\nprotover 2\ncores 64\nnew\nforce\ne2e4\nping 1\n", "Error (only ", "pong 1"},
        {"kestrun.ini threads", "threads 64\n", "uci\nisready\nposition startpos\ngo depth 3\n", "Threads: only ",
         "bestmove "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = make_temp_dir();
        if (c.ini[0]) write_file(dir + "/kestrun.ini", std::string("ownbook off\n") + c.ini);
        // stacks of 256 MB each: 1.5 GB of address space holds a few of them
        std::string args = std::string("-c 'ulimit -s 262144 && ulimit -v 1500000 && exec \"") + KESTRUN_BINARY +
                           "\" ownbook off'";
        RunResult r = run_program("/bin/sh", args, c.input, dir);
        EXPECT_EQ(r.status, 0) << r.output;
        int reports = 0;
        bool answered = false;
        for (const std::string &line : split_lines(r.output)) {
            if (line.find(c.report) != std::string::npos && line.find(" of 64 threads could be started") != std::string::npos)
                reports++;
            if (line.rfind(c.answer, 0) == 0) answered = true;
        }
        EXPECT_EQ(reports, 1) << r.output;
        EXPECT_TRUE(answered) << r.output;
    }
}

}  // namespace
