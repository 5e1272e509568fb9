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
