// The search signature: the node counts of the command-line bench's searches
// (the bench position and the 25 test positions to a fixed depth, with the
// default table sizes). Any change that alters the search shows here; a
// commit that changes the counts says why and gives the new bench number,
// their sum, as "Bench: N" in its message.
#include <gtest/gtest.h>

#include <cinttypes>
#include <fstream>
#include <sstream>
#include <string>

#include "eval/cache.h"
#include "frontend/bench.h"
#include "frontend/config.h"
#include "search/tt.h"
#include "tests/helpers/engine.h"
#include "tests/helpers/files.h"

namespace {

const char *const SIGNATURE_FILE = "tests/data/search_signature.txt";

TEST(SearchSignature, NodeCountsOfTheBench) {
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
        ASSERT_LT(searched, bench_search_count()) << "more lines than the bench has searches: " << line;
        // the file follows the bench, search by search
        EXPECT_EQ(depth, BENCH_DEPTH) << line;
        EXPECT_EQ(fen, bench_search_position(searched)) << line;
        const BenchSearch r = bench_search(searched, BENCH_DEPTH);
        EXPECT_FALSE(is_no_move(r.best)) << fen;
        EXPECT_EQ(r.nodes, expected) << "depth " << BENCH_DEPTH << " " << fen;
        total += r.nodes;
        expected_total += expected;
        actual_file += std::to_string(BENCH_DEPTH) + " " + bench_search_position(searched) + " " +
                       std::to_string(r.nodes) + "\n";
        searched++;
    }
    EXPECT_EQ(searched, bench_search_count());
    EXPECT_EQ(total, expected_total) << "the counts of this build, for the file:\n"
                                     << actual_file << "and the bench number, for the README and the commit message: "
                                     << "Bench: " << total;
    // the README gives the bench number that workers are told to expect
    const std::string readme = read_data_file("README.md");
    EXPECT_NE(readme.find("Bench: " + std::to_string(total)), std::string::npos)
        << "README.md does not give this build's bench number, Bench: " << total;
    tt_resize(1);
    ecache_resize(1);
}

}  // namespace
