// The bitbase library's check of a Gaviota table before the probing code may
// read it: the sizes the reader counts on for every endgame, and files that
// are empty, cut short, of random bytes or of another endgame.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>

#include "egbblib/table_check.h"
#include "tests/helpers/files.h"
#include "tests/helpers/skip.h"

namespace {

const std::string SYSTEM_TABLES = "/usr/share/gaviotatb/gtb4/";   // Debian's gaviotatb: the 3-men tables

TEST(TableCheck, PositionsOfEachKindOfEndgame) {
    struct Case {
        const char *endgame;
        uint64_t positions;
    };
    const Case cases[] = {
        {"kqk", 462 * 64},
        {"kpk", 24 * 64 * 64},
        {"kqkr", 462 * 64 * 64},
        {"kbbk", 462 * 2016},
        {"krnk", 462 * 64 * 64},
        {"kqkp", 24 * 64 * 64 * 64},
        {"knpk", 24 * 64 * 64 * 64},
        {"kppk", 576 * 64 * 64},
        {"kpkp", 1152 * 64 * 64},
        {"kqqqk", 462 * 41664},
        {"kqqrk", 462 * 2016 * 64},
        {"kqrrk", 462 * 2016 * 64},
        {"kqrbk", 462 * 64 * 64 * 64},
        {"krrkq", 462 * 2016 * 64},
        {"kbnkn", 462 * 64 * 64 * 64},
        {"knnpk", 24 * 2016 * 64 * 64},
        {"kqbpk", 24ull * 64 * 64 * 64 * 64},
        {"krppk", 576 * 64 * 64 * 64},
        {"kbpkq", 24ull * 64 * 64 * 64 * 64},
        {"kppkn", 576 * 64 * 64 * 64},
        {"kqqkp", 24 * 2016 * 64 * 64},
        {"kbnkp", 24ull * 64 * 64 * 64 * 64},
        {"knpkp", 1152 * 64 * 64 * 64},
        {"kppkp", 24 * 1128 * 64 * 64},
        {"kpppk", 8648 * 64 * 64},
        // no such table
        {"kk", 0},
        {"kkq", 0},
        {"kqrk_", 0},
        {"krqk", 0},      // the pieces are written strongest first
        {"kpqk", 0},
        {"kqkqr", 0},     // the stronger side first
        {"kqqqqk", 0},    // six men
        {"qkk", 0},
        {"", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(gaviota_table_positions(c.endgame), c.positions) << c.endgame;
    EXPECT_EQ(gaviota_table_positions(nullptr), 0u);
}

// The fault found in a file holding these bytes as the table of an endgame.
const char *fault_of(const std::string &bytes, const char *endgame) {
    const std::string name = make_temp_dir() + "/table";
    write_file(name, bytes);
    const int fd = open(name.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    const char *fault = gaviota_table_fault(fd, endgame);
    close(fd);
    return fault;
}

TEST(TableCheck, SoundTablesPassAndDamagedOnesAreNamed) {
    const std::string kqk = read_file(SYSTEM_TABLES + "kqk.gtb.cp4"), krk = read_file(SYSTEM_TABLES + "krk.gtb.cp4");
    if (kqk.empty() || krk.empty()) SKIP_WITHOUT_PACKAGE("the Gaviota tables are missing (package gaviotatb)");
    for (const char *endgame : {"kqk", "krk", "kbk", "knk", "kpk"}) {
        const std::string table = read_file(SYSTEM_TABLES + endgame + ".gtb.cp4");
        EXPECT_EQ(fault_of(table, endgame), nullptr) << endgame;
        EXPECT_EQ(fault_of(table + "trailing bytes", endgame), nullptr) << endgame;
    }
    std::mt19937 random(1);
    std::string noise(20000, '\0');
    for (char &c : noise) c = char(random());
    // the index's last word (bytes 56 to 59, little-endian) 100 bytes beyond the end
    std::string index_past_end = kqk;
    const uint32_t beyond = uint32_t(kqk.size()) + 100;
    for (int i = 0; i < 4; i++) index_past_end[56 + i] = char(beyond >> (8 * i));
    std::string block_order = kqk;
    block_order[44] = block_order[45] = '\0';   // the second block's start (bytes 44 to 47) before the first
    struct Case {
        std::string bytes;
        const char *endgame;
        const char *fault;
    };
    const Case cases[] = {
        {"", "kqk", "empty"},
        {kqk.substr(0, 16), "kqk", "shorter than its header"},
        {kqk.substr(0, 48), "kqk", "cut short in its index"},
        {kqk.substr(0, kqk.size() - 1), "kqk", "cut short"},
        {kqk.substr(0, kqk.size() / 2), "kqk", "cut short"},
        {noise, "kqk", "not a table of this kind"},
        {noise, "kqkr", "not a table of this kind"},
        {index_past_end, "kqk", "cut short"},
        {block_order, "kqk", "its index is damaged"},
        // a sound table under another endgame's name has too few blocks for it
        {krk, "kqkr", "its index is not one of this endgame"},
        {read_file(SYSTEM_TABLES + "kpk.gtb.cp4"), "kqk", "its index is not one of this endgame"},
        {kqk, "kqkk", "no table of five men or fewer has that name"},
    };
    for (const Case &c : cases) {
        const char *fault = fault_of(c.bytes, c.endgame);
        EXPECT_STREQ(fault ? fault : "sound", c.fault) << c.endgame << ", " << c.bytes.size() << " bytes";
    }
}

}  // namespace
