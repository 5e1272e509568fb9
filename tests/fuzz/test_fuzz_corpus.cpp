// Every fuzz target replays its committed corpus: the seeds, and each input
// that once found a fault, kept as a regression case.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/helpers/files.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

std::vector<std::string> corpus_files(const std::string &dir) {
    std::vector<std::string> files;
    DIR *d = opendir(dir.c_str());
    if (!d) return files;
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
    closedir(d);
    std::sort(files.begin(), files.end());
    return files;
}

// Runs one input with the engine's output thrown away.
void replay(const FuzzTarget &target, const std::string &bytes) {
    fflush(stdout);
    const int saved = dup(1);
    FILE *sink = fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    dup2(fileno(sink), 1);
    target.run(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    fclose(sink);
}

class FuzzCorpus : public testing::TestWithParam<int> {};

TEST_P(FuzzCorpus, EveryInputRunsClean) {
    const FuzzTarget &target = FUZZ_TARGETS[GetParam()];
    const std::string dir = std::string(KESTRUN_SOURCE_DIR) + "/tests/fuzz/" + target.name + "/corpus";
    const std::vector<std::string> files = corpus_files(dir);
    ASSERT_FALSE(files.empty()) << "no corpus in " << dir;
    for (const std::string &file : files) {
        // a target that finds a fault stops the process: the last name printed is the input
        fprintf(stderr, "%s\n", file.c_str());
        replay(target, read_file(file));
    }
}

std::string target_name(const testing::TestParamInfo<int> &target) { return FUZZ_TARGETS[target.param].name; }

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, testing::Range(0, FUZZ_TARGET_COUNT), target_name);

}  // namespace
