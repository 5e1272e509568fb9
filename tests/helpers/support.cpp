/*
 * Supports tests that run engine code in their own process and tests that start programs as a
 * whole. For the first kind it sets up the key tables and caches once, loads positions, plays
 * moves, and fills or checks the tables' raw bytes, all on the engine's global state, which
 * carries over from one test to the next. For the second kind it makes working folders, runs a
 * program in one and returns its status and output. The folders are listed in temp_dirs until a
 * GoogleTest listener clears the list at the end of each test.
 */
#include "tests/helpers/support.h"

#include <pty.h>
#include <termios.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/moves.h"
#include "board/position.h"
#include "eval/cache.h"
#include "frontend/config.h"
#include "frontend/game.h"
#include "search/tt.h"

// Runs its work once per process; later calls return at once and leave the tables as earlier tests
// left them. A failed resize aborts the whole run, as no engine test could go on without the
// tables.
void engine_init() {
    static bool done = false;
    if (done) return;
    done = true;
    fill_key_tables();
    if (!tt_resize(1) || !ecache_resize(1)) abort();
}

// ASSERT_EQ returns only from this function, so after a rejected FEN the calling test carries on,
// marked as failed, unless it checks for a fatal failure itself.
void setup_or_fail(const char *fen) {
    engine_init();
    ASSERT_EQ(set_up_new_game(fen), 1) << fen;
}

bool is_legal_now(const Move &m) {
    Move list[MAX_MOVES];
    // generate_moves fills list and returns the count, and it finishes before find_legal starts
    // reading the list. A negative index means that m was not found.
    return find_legal(list, generate_moves(list), m) >= 0;
}

// Plays the first generated move whose squares match the text and whose type is at most
// MOVE_PROMO_Q. A promotion letter is not compared, so "e7e8q" and "e7e8n" pick the same move. The
// result of make_move on that move is final: no later match is tried, and anything but 1 counts as
// false.
bool play_coordinates(const char *text) {
    if (strlen(text) < 4) return false;
    int from = square_from_text(text), to = square_from_text(text + 2);
    Move list[MAX_MOVES];
    // Set before generating, so that in a run of calls each move is generated and made from ply 0.
    ply = 0;
    int count = generate_moves(list);
    for (int i = 0; i < count; i++)
        if (list[i].from == from && list[i].to == to && list[i].type <= MOVE_PROMO_Q) return make_move(list[i]) == 1;
    return false;
}

namespace {

std::vector<std::string> temp_dirs;   // folders made by the running test, removed when it ends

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
        // An empty start_dir means that getcwd failed when the test began, so there is no known
        // place to return to. The return must come before the removal below, which may delete the
        // current directory.
        if (!start_dir.empty() && current_dir() != start_dir && chdir(start_dir.c_str()) != 0)
            fprintf(stderr, "cannot return to %s\n", start_dir.c_str());
        for (const std::string &dir : temp_dirs) {
            if (info.result() && info.result()->Failed()) {
                fprintf(stderr, "kept for inspection: %s\n", dir.c_str());
                continue;
            }
            std::error_code ignored;
            // Passing an error_code means that a folder that cannot be removed throws nothing and
            // the remaining ones are still tried.
            std::filesystem::remove_all(dir, ignored);
        }
        temp_dirs.clear();
    }
};

class TempDirCleanupInstaller : public ::testing::Environment {
    // Runs once, before the first test, so the listener sees the start and end of each one.
    // GoogleTest owns the listener from here on and deletes it.
    void SetUp() override { ::testing::UnitTest::GetInstance()->listeners().Append(new TempDirCleanup); }
};

::testing::Environment *const temp_dir_cleanup = ::testing::AddGlobalTestEnvironment(new TempDirCleanupInstaller);

}  // namespace

std::string make_temp_dir() {
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kestrun-test-XXXXXX";
    // An unset or empty TMPDIR falls back to /tmp. The X characters are the part that mkdtemp
    // overwrites with a unique suffix, which is why the pattern is copied into a writable buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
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

// The path is returned even when it is unreadable; the failure is recorded without ending the
// test.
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

// A file that cannot be opened gives an empty string and no test failure, unlike read_data_file.
// run_program relies on this for the program's output file.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string engine_args(const std::string &args) {
    if (args.find("datadir") != std::string::npos) return args;
    return "datadir . " + args;
}

RunResult run_program(const std::string &program, const std::string &given_args, const std::string &input,
                      const std::string &workdir) {
    const std::string args = program == KESTRUN_BINARY ? engine_args(given_args) : given_args;
    std::string in_path = workdir + "/.stdin";
    std::string out_path = workdir + "/.stdout";
    write_file(in_path, input);
    // The redirections belong to the program alone, not to cd, and standard error is dropped, so
    // output holds only standard output.
    std::string command = "cd '" + workdir + "' && '" + program + "' " + args + " < '" + in_path + "' > '" +
                          out_path + "' 2>/dev/null";
    int raw = system(command.c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.output = read_file(out_path);
    return result;
}

RunResult run_in_terminal(const std::string &program, const std::string &given_args, const std::string &input,
                          const std::string &workdir) {
    const std::string args = program == KESTRUN_BINARY ? engine_args(given_args) : given_args;
    const std::string command = "cd '" + workdir + "' && exec '" + program + "' " + args;
    RunResult result{-1, ""};
    // Lines as typed, ended by Ctrl-D, but not echoed and with no line ends
    // rewritten; set before the program starts, so that no input meets others.
    termios t = {};
    t.c_cflag = CS8 | CREAD;
    t.c_lflag = ICANON;
    // With the control characters disabled, bytes such as backspace in the input reach the program
    // as they are; only the end-of-file character set next keeps its meaning.
    for (cc_t &c : t.c_cc) c = _POSIX_VDISABLE;
    t.c_cc[VEOF] = 4;
    t.c_cc[VMIN] = 1;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, &t, nullptr);
    if (pid < 0) return result;
    if (pid == 0) {
        // execl returns only on failure. _exit then ends the child without running the exit
        // handlers or flushing the stdio buffers it inherited from the test process.
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    // the input, then the end-of-file character, as Ctrl-D at the start of a line
    const std::string typed = input + "\x04";
    if (write(master, typed.data(), typed.size()) != ssize_t(typed.size())) result.output = "(input not written)";
    char buf[4096];
    // Reads until the terminal closes and only then waits for the child, which could otherwise
    // block on unread output.
    for (;;) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;   // EIO once the program has closed the terminal
        result.output.append(buf, size_t(n));
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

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

#include <cstring>

// Compares byte by byte, so padding inside the entries must be zero too.
static bool all_zero(const void *table, size_t bytes) {
    const unsigned char *b = static_cast<const unsigned char *>(table);
    for (size_t i = 0; i < bytes; i++)
        if (b[i]) return false;
    return true;
}

// Fills the hash table, the evaluation caches and the pawn tables with nonzero bytes, so that a
// later tables_are_zero_for_test holds only if something cleared them all. The tables must already
// be allocated, as engine_init does.
void poison_tables_for_test() {
    // a store first, as a search makes, so that the table knows it was written
    tt_store(HASH_EXACT, 1, 0, no_move);
    memset(hash_table, 0xAB, size_t(hash_entries) * sizeof(HashEntry));
    // ecache_table is asked for index 0, 1, 2 and so on until it returns null, so the number of
    // tables is not fixed here.
    for (int i = 0; EvalCacheEntry *t = ecache_table(i); i++) memset(t, 0xCD, size_t(ecache_entries) * sizeof(EvalCacheEntry));
    for (int i = 0; PawnEntry *t = ecache_pawn_table(i); i++) memset(static_cast<void *>(t), 0xEF, PAWN_TABLE_BYTES);
}

// Walks the same tables with the same sizes as poison_tables_for_test; a single leftover byte such
// as 0xCD makes it false.
bool tables_are_zero_for_test() {
    if (!all_zero(hash_table, size_t(hash_entries) * sizeof(HashEntry))) return false;
    for (int i = 0; const EvalCacheEntry *t = ecache_table(i); i++)
        if (!all_zero(t, size_t(ecache_entries) * sizeof(EvalCacheEntry))) return false;
    for (int i = 0; const PawnEntry *t = ecache_pawn_table(i); i++)
        if (!all_zero(t, PAWN_TABLE_BYTES)) return false;
    return true;
}

bool package_skips_fail() {
    const char *value = getenv("KESTRUN_NO_PACKAGE_SKIPS");
    return value && strcmp(value, "1") == 0;
}

bool lay_out_bitbases(const std::string &run) {
    const std::string command = std::string("KESTRUN_TOP='") + KESTRUN_SOURCE_DIR + "' KESTRUN_BUILD='" +
                                KESTRUN_BUILD_DIR + "' KESTRUN_RUN='" + run + "' bash '" + KESTRUN_SOURCE_DIR +
                                "/scripts/rundir.d/40-bitbases.sh'";
    // Zero means that the script ran and exited with success; a shell that cannot start gives
    // another value.
    return system(command.c_str()) == 0;
}
