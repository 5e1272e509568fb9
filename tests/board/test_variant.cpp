// The variant's name and its meaning are set together, whichever way it is named.
#include <gtest/gtest.h>

#include <string>

#include "board/variant.h"

namespace {

TEST(Variant, TheNameDecidesTheVariant) {
    const struct {
        const char *name;
        Variant variant;
    } cases[] = {
        {"normal", VARIANT_NORMAL},
        {"nocastle", VARIANT_NOCASTLE},
        {"fischerandom", VARIANT_FISCHERANDOM},
        {"suicide", VARIANT_OTHER},
        {"Normal", VARIANT_OTHER},    // xboard's names are lower case: another word
        {"fischer", VARIANT_OTHER},   // a prefix is not the name
        {"", VARIANT_OTHER},
    };
    for (const auto &c : cases) {
        set_variant_name(c.name);
        EXPECT_EQ(game_variant, c.variant) << c.name;
        EXPECT_STREQ(variant_name, c.name);
    }
    for (int v = VARIANT_NORMAL; v < VARIANT_OTHER; v++) {
        set_variant_name("suicide");
        set_variant(Variant(v));
        EXPECT_EQ(game_variant, v);
        EXPECT_STREQ(variant_name, VARIANT_NAMES[v]);
    }
    set_variant(VARIANT_NORMAL);
}

// A GUI's word longer than the buffer is cut, and what is kept is no variant
// the engine knows even when it begins with one's name.
TEST(Variant, AnOverlongNameIsCutAndUnknown) {
    const std::string name = std::string("normal") + std::string(2 * VARIANT_NAME_SIZE, 'x');
    set_variant_name(name.c_str());
    EXPECT_EQ(game_variant, VARIANT_OTHER);
    EXPECT_EQ(std::string(variant_name), name.substr(0, VARIANT_NAME_SIZE - 1));
    set_variant(VARIANT_NORMAL);
}

}  // namespace
