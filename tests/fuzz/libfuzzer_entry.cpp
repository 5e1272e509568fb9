// The entry points libFuzzer calls; FUZZ_TARGET names the target this
// executable fuzzes (set per executable by the build).
#include <cstdio>

#include "tests/fuzz/fuzz_targets.h"

// The engine's own output only slows the fuzzer down.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (!freopen("/dev/null", "w", stdout)) fprintf(stderr, "engine output stays on standard output\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return FUZZ_TARGET(data, size); }
