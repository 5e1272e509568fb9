// Fuzz targets: each takes arbitrary bytes, feeds them to one input surface
// of the engine and aborts when the engine's own checks find it broken. The
// same functions run under libFuzzer (a KESTRUN_FUZZ build) and replay the
// committed corpora in the ordinary test binary.
#pragma once

#include <cstddef>
#include <cstdint>

// setup text, then every move generated, made and taken back, and the evaluation
int fuzz_setup(const uint8_t *data, size_t size);
// the protocol driver fed the bytes as its input, searches kept to depth 1
int fuzz_xboard(const uint8_t *data, size_t size);
// the UCI driver fed the bytes as its input, whole command sessions
int fuzz_uci(const uint8_t *data, size_t size);
// kestrun.ini
int fuzz_config(const uint8_t *data, size_t size);
// Rebel book files of arbitrary bytes with the real random tables, then the probe
int fuzz_rebel_book(const uint8_t *data, size_t size);
// a Polyglot book of arbitrary bytes, then the probe on the positions it leads to
int fuzz_polyglot_book(const uint8_t *data, size_t size);
// option values in both protocols, then the options shown and a search
int fuzz_options(const uint8_t *data, size_t size);

struct FuzzTarget {
    const char *name;   // also the folder of its corpus: tests/fuzz/NAME/corpus
    int (*run)(const uint8_t *data, size_t size);
};

constexpr int FUZZ_TARGET_COUNT = 7;
extern const FuzzTarget FUZZ_TARGETS[FUZZ_TARGET_COUNT];

// Stops the process with a message on standard error when a check fails:
// libFuzzer keeps the input that did it, the corpus replay fails.
void fuzz_check(bool holds, const char *what);
