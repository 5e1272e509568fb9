/*
 * Gives tests scratch folders, whole-file reads and writes, and access to data files under
 * KESTRUN_SOURCE_DIR. make_temp_dir records each folder in temp_dirs, and a GoogleTest listener
 * empties that list when the test ends. The listener gets in place through a global environment
 * registered during static initialisation, whose SetUp runs before the first test. The data file
 * functions add a test failure for an unreadable path but still return, so the caller goes on with
 * what they give back.
 */
#include "tests/helpers/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace {

std::vector<std::string> temp_dirs;   // folders made by the running test, removed when it ends

// Returns an empty string when getcwd fails; if that happened at the start of a test, OnTestEnd
// makes no move back.
std::string current_dir() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// Removes the test's folders when it ends, so that a run leaves the temporary
// directory as it found it. A failed test keeps them, for the logs and files
// they hold, and says where they are. A test that moved into one of its
// folders is moved back first.
class TempDirCleanup : public ::testing::EmptyTestEventListener {
    std::string start_dir;

    void OnTestStart(const ::testing::TestInfo &) override { start_dir = current_dir(); }

    void OnTestEnd(const ::testing::TestInfo &info) override {
        // The move back comes before the removal, or the process could be left standing in a
        // deleted directory.
        if (!start_dir.empty() && current_dir() != start_dir && chdir(start_dir.c_str()) != 0)
            fprintf(stderr, "cannot return to %s\n", start_dir.c_str());
        for (const std::string &dir : temp_dirs) {
            if (info.result() && info.result()->Failed()) {
                fprintf(stderr, "kept for inspection: %s\n", dir.c_str());
                continue;
            }
            // The error_code overload reports a failed removal here instead of throwing out of the
            // listener.
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
        temp_dirs.clear();
    }
};

class TempDirCleanupInstaller : public ::testing::Environment {
    // GoogleTest takes ownership of the appended listener, and of the environment registered
    // below, so neither is deleted here.
    void SetUp() override { ::testing::UnitTest::GetInstance()->listeners().Append(new TempDirCleanup); }
};

::testing::Environment *const temp_dir_cleanup = ::testing::AddGlobalTestEnvironment(new TempDirCleanupInstaller);

}  // namespace

std::string make_temp_dir() {
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kestrun-test-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer that ends in a
    // null byte.
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) abort();
    temp_dirs.push_back(buf.data());
    return std::string(buf.data());
}

void write_file(const std::string &path, const std::string &content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

namespace {

void report_unreadable(const std::string &path) { ADD_FAILURE() << "cannot read the data file " << path; }

}  // namespace

std::string data_path(const std::string &path_in_repository) {
    std::string path = std::string(KESTRUN_SOURCE_DIR) + "/" + path_in_repository;
    if (access(path.c_str(), R_OK) != 0) report_unreadable(path);
    return path;
}

std::ifstream open_data_file(const std::string &path_in_repository) {
    std::string path = std::string(KESTRUN_SOURCE_DIR) + "/" + path_in_repository;
    std::ifstream in(path, std::ios::binary);
    if (!in) report_unreadable(path);
    return in;
}

std::string read_data_file(const std::string &path_in_repository) {
    std::ifstream in = open_data_file(path_in_repository);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A final line feed adds no empty line, while empty lines inside the text are kept: "a\n\nb\n"
// gives "a", "" and "b".
std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}
