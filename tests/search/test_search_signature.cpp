// The search signature: node counts of fixed-depth searches of the bench
// position and some test positions, with the default table sizes. Any change
// that alters the search shows here; a commit that changes the counts says why.
#include <gtest/gtest.h>

#include <cinttypes>
#include <fstream>
#include <sstream>
#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "eval/cache.h"
#include "frontend/config.h"
#include "frontend/game.h"
#include "search/root.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "tests/helpers/support.h"

namespace {

const char *const SIGNATURE_FILE = "tests/data/search_signature.txt";

TEST(SearchSignature, NodeCountsOfFixedDepthSearches) {
    engine_init();
    ASSERT_EQ(tt_resize(DEFAULT_HASH_MB), 1);
    ASSERT_EQ(ecache_resize(DEFAULT_ECACHE_MB), 1);
    std::ifstream in = open_data_file(SIGNATURE_FILE);
    ASSERT_TRUE(in) << SIGNATURE_FILE;
    std::string line;
    int searched = 0;
    int64_t total = 0, expected_total = 0;
    std::string actual_file;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            actual_file += line + "\n";
            continue;
        }
        std::istringstream fields(line);
        int depth = 0;
        std::string fen;
        int64_t expected = 0;
        ASSERT_TRUE(fields >> depth >> fen >> expected) << line;
        strcpy(variant_name, "normal");
        ASSERT_EQ(set_up_new_game(fen.c_str()), 1) << fen;
        testing::internal::CaptureStdout();
        Move m = root_search(depth_limits(depth));
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(is_no_move(m)) << fen;
        EXPECT_EQ(node_count, expected) << "sd " << depth << " " << fen;
        total += node_count;
        expected_total += expected;
        actual_file += std::to_string(depth) + " " + fen + " " + std::to_string(node_count) + "\n";
        searched++;
    }
    EXPECT_GE(searched, 4);
    EXPECT_EQ(total, expected_total) << "the counts of this build, for the file:\n" << actual_file;
    tt_resize(1);
    ecache_resize(1);
}

}  // namespace
