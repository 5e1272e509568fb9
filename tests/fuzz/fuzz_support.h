// Helpers of the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int FUZZ_TABLE_MB = 1;   // small tables: a setup clears them on every run

// Key tables, distance table and small hash and evaluation tables, once.
void fuzz_init();

// The bytes as a string (a NUL inside ends the text wherever it is read as C text).
std::string fuzz_text(const uint8_t *data, size_t size);

// The whole input must fit in a pipe's buffer, which is written before the
// driver starts reading: a session's input is cut to this size.
constexpr size_t MOST_SESSION_BYTES = 32768;

// The bytes cut into lines (at line feeds; the last line need not end in
// one), each passed through `line_text`, which gives what is sent for it with
// its line end; no more than MOST_SESSION_BYTES are gathered.
std::string fuzz_session_lines(const uint8_t *data, size_t size, std::string (*line_text)(const std::string &line));

// Runs a protocol driver with `input` as its standard input (cut to
// MOST_SESSION_BYTES) and checks that the session left a sound position.
void fuzz_session(std::string input, void (*driver)());
