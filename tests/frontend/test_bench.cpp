// The command-line bench as OpenBench workers and match runners run it: the
// real binary, standard output and error read together, standard input left
// open and never written; the numbers read by the workers' own rule.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "eval/cache.h"
#include "frontend/bench.h"
#include "frontend/config.h"
#include "search/tt.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"
#include "tests/helpers/process.h"

namespace {

// The binary with the arguments in workdir, standard output and error into
// one pipe, standard input a pipe that stays open and unwritten until the
// program has ended (a bench that waited for input would never end).
RunResult run_with_input_held_open(const std::vector<std::string> &args, const std::string &workdir) {
    RunResult result{-1, ""};
    int input[2], output[2];
    if (pipe(input) != 0) return result;
    if (pipe(output) != 0) return result;
    pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        dup2(output[1], 2);
        close(input[0]);
        close(input[1]);
        close(output[0]);
        close(output[1]);
        if (chdir(workdir.c_str()) != 0) _exit(126);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(KESTRUN_BINARY));
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(KESTRUN_BINARY, argv.data());
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(output[0], buf, sizeof buf)) > 0) result.output.append(buf, size_t(n));
    close(output[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    close(input[1]);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> words_of(const std::string &text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// What an OpenBench worker reads from the output: lines from the last one
// up, every run of characters other than letters, digits and blanks made one
// blank, letters of either case; the first line with "N nodes", "nodes N" or "nodes searched N"
// gives the node count, the first with "N nps", "nps N" or "nodes second
// N" the speed. -1 for a number not found.
struct OpenBenchReading {
    int64_t nodes = -1;
    int64_t nps = -1;
};

// In a line already cleaned and in lower case: the leftmost place where one
// of the forms "N word" and "lead N" stands (blanks between, at least one),
// and its N; -1 when neither does.
struct Found {
    size_t at = std::string::npos;
    int64_t number = -1;
};

void consider(Found &best, size_t at, const std::string &digits) {
    if (!digits.empty() && at < best.at) best = {at, std::stoll(digits)};
}

Found number_and_word(const std::string &text, const std::string &word, const std::vector<std::string> &leads) {
    Found best;
    for (size_t w = text.find(word); w != std::string::npos; w = text.find(word, w + 1)) {
        size_t end = w;   // "N word": blanks, then digits, before the word
        while (end > 0 && text[end - 1] == ' ') end--;
        if (end == w) continue;
        size_t begin = end;
        while (begin > 0 && isdigit(static_cast<unsigned char>(text[begin - 1]))) begin--;
        consider(best, begin, text.substr(begin, end - begin));
    }
    for (const std::string &lead : leads) {
        for (size_t l = text.find(lead); l != std::string::npos; l = text.find(lead, l + 1)) {
            size_t begin = l + lead.size();   // "lead N": blanks, then digits, after the lead
            if (begin >= text.size() || text[begin] != ' ') continue;
            while (begin < text.size() && text[begin] == ' ') begin++;
            size_t end = begin;
            while (end < text.size() && isdigit(static_cast<unsigned char>(text[end]))) end++;
            consider(best, l, text.substr(begin, end - begin));
        }
    }
    return best;
}

OpenBenchReading read_as_openbench(const std::string &output) {
    OpenBenchReading r;
    std::vector<std::string> lines = split_lines(output);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        // every character but letters, digits and blanks a blank (how many
        // blanks stand together does not matter to the forms)
        std::string text;
        for (char c : *line) {
            const unsigned char u = static_cast<unsigned char>(c);
            text += isalnum(u) ? char(tolower(u)) : ' ';
        }
        if (r.nps < 0) r.nps = number_and_word(text, "nps", {"nps", "nodes second"}).number;
        if (r.nodes < 0) r.nodes = number_and_word(text, "nodes", {"nodes", "nodes searched"}).number;
    }
    return r;
}

// The bench number the search signature holds: the sum of its counts.
int64_t signature_bench_number() {
    std::istringstream in(read_data_file("tests/data/search_signature.txt"));
    std::string line;
    int64_t total = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = words_of(line);
        if (fields.size() == 3) total += std::stoll(fields[2]);
    }
    return total;
}

bool is_ascii(const std::string &text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) > 127) return false;
    return true;
}

// The reader itself, on the forms engines print: ours, Stockfish's, and the
// console bench's, whose speed line no worker reads.
TEST(CommandLineBench, TheWorkersRule) {
    const struct {
        const char *output;
        int64_t nodes, nps;
    } cases[] = {
        {"1 fen 120 nodes 3 ms e2e4\nBench: 9428862 nodes 5327040 nps\n", 9428862, 5327040},
        {"Total time (ms) : 1000\nNodes searched  : 2345\nNodes/second    : 2345\n", 2345, 2345},
        {"Time: 1 ms\nNodes: 77\nNodes per second: 862722 (Score: 1.000)\n", 77, -1},
        {"12 NODES 34 NPS\n56 nodes\n", 56, 34},   // each figure from the lowest line that has it
        {"no figures at all\n", -1, -1},
    };
    for (const auto &c : cases) {
        const OpenBenchReading r = read_as_openbench(c.output);
        EXPECT_EQ(r.nodes, c.nodes) << c.output;
        EXPECT_EQ(r.nps, c.nps) << c.output;
    }
}

// The default bench: one line per search, then the line the workers read,
// with the signature's number, whatever kestrun.ini stands in the folder (the
// bench reads none) and with nothing ever written to its input.
TEST(CommandLineBench, WorkersReadTheSignaturesNumberAndASpeed) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/kestrun.ini", "hash 1\necache 1\nownbook on\n");
    const RunResult r = run_with_input_held_open({"bench"}, dir);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(is_ascii(r.output));   // the workers decode it as ASCII
    const OpenBenchReading reading = read_as_openbench(r.output);
    EXPECT_EQ(reading.nodes, signature_bench_number()) << r.output;
    EXPECT_GT(reading.nps, 0) << r.output;
    const std::vector<std::string> lines = split_lines(r.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("Bench: ", 0), 0u) << lines.back();
    int searches = 0;
    for (const std::string &line : lines)
        if (line.find(" nodes ") != std::string::npos && line.rfind("Bench: ", 0) != 0) searches++;
    EXPECT_EQ(searches, bench_search_count());
}

// DEPTH, THREADS and HASH in the order other engines take them. With one
// thread the count is that of the same searches run here; a bad argument
// prints how to call it on standard error and searches nothing.
TEST(CommandLineBench, DepthThreadsAndHash) {
    engine_init();
    constexpr int SHALLOW = 4;
    constexpr int SMALL_HASH_MB = 2;
    ASSERT_EQ(tt_resize(SMALL_HASH_MB), 1);
    ASSERT_EQ(ecache_resize(DEFAULT_ECACHE_MB), 1);
    int64_t expected = 0;
    for (int i = 0; i < bench_search_count(); i++) expected += bench_search(i, SHALLOW).nodes;
    tt_resize(1);
    ecache_resize(1);

    const std::string dir = make_temp_dir();
    const struct {
        std::string args;
        int status;
        int64_t nodes;   // -1: any count (several threads), 0: no bench line
    } cases[] = {
        {"bench 4 1 2", 0, expected},
        {"bench 4 2 2", 0, -1},
        {"bench 0", 2, 0},
        {"bench 65", 2, 0},
        {"bench four", 2, 0},
        {"bench 4 0", 2, 0},
        {"bench 4 65", 2, 0},
        {"bench 4 1 0", 2, 0},
        {"bench 4 1 4096", 2, 0},
        {"bench 4 1 2 more", 2, 0},
    };
    for (const auto &c : cases) {
        const RunResult r = run_with_input_held_open(words_of(c.args), dir);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        const OpenBenchReading reading = read_as_openbench(r.output);
        if (c.nodes > 0) {
            EXPECT_EQ(reading.nodes, c.nodes) << c.args << "\n" << r.output;
        } else if (c.nodes < 0) {
            EXPECT_GT(reading.nodes, 0) << c.args << "\n" << r.output;
        } else {
            EXPECT_EQ(r.output.rfind("usage: kestrun bench [DEPTH [THREADS [HASH]]]", 0), 0u) << c.args;
        }
    }
}

}  // namespace
