// Tests that need an installed package or a part the build may leave out.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// A test that needs an installed package skips when the package is missing,
// except where every package is sure to be there: ./test.sh installs them
// all and sets KESTRUN_NO_PACKAGE_SKIPS=1, and such a skip is a failure then.
// Macros, because the skip must return from the test body (or SetUp) itself.
inline bool package_skips_fail() {
    const char *value = getenv("KESTRUN_NO_PACKAGE_SKIPS");
    return value && strcmp(value, "1") == 0;
}
#define SKIP_WITHOUT_PACKAGE(message)                                                                      \
    do {                                                                                                   \
        if (package_skips_fail())                                                                          \
            GTEST_FAIL() << message << " (KESTRUN_NO_PACKAGE_SKIPS is set: every package must be installed)"; \
        GTEST_SKIP() << message;                                                                           \
    } while (0)

// Skips a test that needs the bitbase library over the Gaviota tables when the
// build left it out (the Gaviota library was missing).
#ifdef KESTRUN_BITBASE_LIBRARY
#define SKIP_WITHOUT_BITBASE_LIBRARY() static_cast<void>(0)
#else
#define SKIP_WITHOUT_BITBASE_LIBRARY() \
    SKIP_WITHOUT_PACKAGE("the bitbase library was not built (no Gaviota library, package libgaviotatb-dev)")
#endif
