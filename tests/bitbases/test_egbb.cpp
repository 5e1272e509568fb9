// The engine's side of the bitbase library, checked against a stand-in library
// that records what it is given.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "bitbases/egbb.h"
#include "board/position.h"
#include "frontend/config.h"

#include "tests/helpers/capture_stdout.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"
#include "tests/helpers/process.h"
#include "tests/helpers/skip.h"

namespace {

const std::string FAKE_DIR = std::string(KESTRUN_BUILD_DIR) + "/fake_egbb/";
const std::string NO_PROBE_DIR = std::string(KESTRUN_BUILD_DIR) + "/fake_egbb_no_probe/";

template <typename T>
T fake_entry(const char *name) {
    void *entry = egbb_handle ? dlsym(egbb_handle, name) : nullptr;
    if (!entry) ADD_FAILURE() << "the stand-in library lacks " << name;
    return reinterpret_cast<T>(entry);
}

void load_from(const std::string &dir) {
    snprintf(egbb_path, sizeof egbb_path, "%s", dir.c_str());
    load_bitbases();
}

TEST(BitbaseLoader, OpensLibraryAndHandsOverPathCacheAndOption) {
    engine_init();
    egbb_cache_size = 32;
    std::string out = capture_stdout([] { load_from(FAKE_DIR); });
    EXPECT_EQ(out, "");
    ASSERT_EQ(bitbases_available, 1);
    EXPECT_EQ(bitbase_load_type, 1);
    EXPECT_NE(probe_bitbase, nullptr);
    EXPECT_EQ(std::string(fake_entry<const char *(*)()>("fake_egbb_load_path")()), FAKE_DIR);
    EXPECT_EQ(fake_entry<int (*)()>("fake_egbb_load_cache_bytes")(), 32 * 1048576);
    EXPECT_EQ(egbb_cache_size, 32);   // the setting stays in megabytes
    EXPECT_EQ(fake_entry<int (*)()>("fake_egbb_load_option")(), 1);
    EXPECT_EQ(fake_entry<int (*)()>("fake_egbb_load_calls")(), 1);

    // A new size (the memory command) reaches the loaded library in bytes,
    // as large as an int holds at the most; the setting stays in megabytes.
    const struct {
        int megabytes, kept_mb;
    } sizes[] = {{64, 64}, {4096, INT_MAX / 1048576}, {-1, 0}, {32, 32}};
    for (const auto &c : sizes) {
        set_bitbase_cache_mb(c.megabytes);
        restart_bitbases();
        EXPECT_EQ(egbb_cache_size, c.kept_mb) << c.megabytes;
        EXPECT_EQ(fake_entry<int (*)()>("fake_egbb_load_cache_bytes")(), c.kept_mb * 1048576) << c.megabytes;
    }

    out = capture_stdout(unload_bitbases);
    EXPECT_EQ(out, "");
    EXPECT_EQ(bitbases_available, 0);
    EXPECT_EQ(egbb_handle, nullptr);
    EXPECT_EQ(probe_bitbase, nullptr);
    // The library is really gone from the process.
    EXPECT_EQ(dlopen((FAKE_DIR + "egbbso.so").c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr);

    // Loading again later hands over the same size.
    load_from(FAKE_DIR);
    ASSERT_EQ(bitbases_available, 1);
    EXPECT_EQ(fake_entry<int (*)()>("fake_egbb_load_cache_bytes")(), 32 * 1048576);
    unload_bitbases();
}

TEST(BitbaseLoader, MissingOrIncompleteLibraryIsReportedAndNeverProbed) {
    setup_or_fail("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    std::string long_path(SETTING_WORD_SIZE - 1, 'x');
    const std::string dirs[] = {make_temp_dir() + "/", NO_PROBE_DIR, long_path, ""};
    for (const std::string &dir : dirs) {
        std::string out = capture_stdout([&] { load_from(dir); });
        EXPECT_EQ(out, "EgbbProbe not Loaded!\n") << dir;
        EXPECT_EQ(bitbases_available, 0) << dir;
        EXPECT_EQ(probe_bitbase_position(), BITBASE_NO_INFO) << dir;
        EXPECT_EQ(capture_stdout(unload_bitbases), "") << dir;
    }
    EXPECT_EQ(dlopen((NO_PROBE_DIR + "egbbso.so").c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr);
}

// Damaged libraries: the loader must refuse them before the dynamic loader
// maps them (a file cut short kills the process there with a bus error).
TEST(BitbaseLoader, DamagedLibraryFileIsRefusedBeforeLoading) {
    setup_or_fail("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    const std::string whole = read_file(FAKE_DIR + "egbbso.so");
    ASSERT_GT(whole.size(), 4096u);
    std::string far_headers = whole.substr(0, 64);
    far_headers[32] = '\x7f';   // e_phoff far beyond the end of the file
    const std::string contents[] = {
        whole.substr(0, 4096),   // cut short: its segments reach past the end
        whole.substr(0, 64),     // the ELF header alone
        far_headers,
        whole.substr(0, 10),
        "",
        "not a library\n",
    };
    for (const std::string &content : contents) {
        std::string dir = make_temp_dir() + "/";
        write_file(dir + "egbbso.so", content);
        std::string out = capture_stdout([&] { load_from(dir); });
        EXPECT_EQ(out, "EgbbProbe not Loaded!\n") << content.size();
        EXPECT_EQ(bitbases_available, 0) << content.size();
        EXPECT_EQ(probe_bitbase_position(), BITBASE_NO_INFO);
        unload_bitbases();
    }
    std::string dir = make_temp_dir() + "/";
    ASSERT_EQ(system(("mkdir '" + dir + "egbbso.so'").c_str()), 0);
    EXPECT_EQ(capture_stdout([&] { load_from(dir); }), "EgbbProbe not Loaded!\n");
    unload_bitbases();
    // a FIFO in the library's place is never waited on (the start-up would hang)
    dir = make_temp_dir() + "/";
    ASSERT_EQ(mkfifo((dir + "egbbso.so").c_str(), 0600), 0);
    EXPECT_EQ(capture_stdout([&] { load_from(dir); }), "EgbbProbe not Loaded!\n");
    unload_bitbases();
}

// The engine itself plays on without bitbases when the real library is cut short.
TEST(BitbaseLoader, EngineSurvivesALibraryCutShort) {
    const std::string whole = read_file(std::string(KESTRUN_BUILD_DIR) + "/egbb/egbbso.so");
    if (whole.size() <= 4096) SKIP_WITHOUT_PACKAGE("the bitbase library was not built (no Gaviota library)");
    std::string dir = make_temp_dir();
    ASSERT_EQ(system(("mkdir '" + dir + "/egbb'").c_str()), 0);
    write_file(dir + "/egbb/egbbso.so", whole.substr(0, 4096));
    RunResult r = run_program(KESTRUN_BINARY, "ownbook off", "xboard\nnew\nsd 1\ngo\nping 1\nquit\n", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("EgbbProbe not Loaded!\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\npong 1\n"), std::string::npos) << r.output;
}

struct ProbeCase {
    const char *fen;
    int args[9];   // player, white king, black king, piece/square three times
};

// Squares as the library counts them: a1 = 0, h1 = 7, a8 = 56, h8 = 63.
const ProbeCase PROBE_CASES[] = {
    {"8/8/8/8/8/8/8/K6k w - - 0 1", {0, 0, 7, 0, 0, 0, 0, 0, 0}},
    {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1", {1, 4, 60, 2, 3, 0, 0, 0, 0}},
    // board order from a8 to h1: the black rook, then the b2 pawn, then the h1 knight
    {"r3k3/8/8/8/8/8/1P6/4K2N w - - 0 1", {0, 4, 60, 9, 56, 6, 9, 5, 7}},
    {"7k/1q6/8/8/3B4/8/8/K7 b - - 0 1", {1, 0, 63, 8, 49, 4, 27, 0, 0}},
    {"4k3/p7/8/2n5/8/8/6b1/4K3 w - - 0 1", {0, 4, 60, 12, 48, 11, 34, 10, 14}},
    {"4k3/8/8/8/8/8/7R/4K3 w - - 0 1", {0, 4, 60, 3, 15, 0, 0, 0, 0}},
};

TEST(BitbaseLoader, ProbeArgumentsFollowTheLibraryConventions) {
    engine_init();
    load_from(FAKE_DIR);
    ASSERT_EQ(bitbases_available, 1);
    auto args = fake_entry<const int *(*)()>("fake_egbb_probe_args");
    auto calls = fake_entry<int (*)()>("fake_egbb_probe_calls");
    auto set_result = fake_entry<void (*)(int)>("fake_egbb_set_probe_result");

    for (const ProbeCase &c : PROBE_CASES) {
        setup_or_fail(c.fen);
        int before = calls();
        EXPECT_EQ(probe_bitbase_position(), BITBASE_NO_INFO) << c.fen;
        ASSERT_EQ(calls(), before + 1) << c.fen;
        for (int i = 0; i < 9; i++) EXPECT_EQ(args()[i], c.args[i]) << c.fen << " argument " << i;
    }

    // The library's answer comes back unchanged.
    set_result(-32760);
    EXPECT_EQ(probe_bitbase_position(), -32760);

    // Four men besides the kings never reach the library.
    setup_or_fail("r3k3/8/8/8/8/8/1P6/3QK2N w - - 0 1");
    int before = calls();
    EXPECT_EQ(probe_bitbase_position(), BITBASE_NO_INFO);
    EXPECT_EQ(calls(), before);
    unload_bitbases();
}

}  // namespace
