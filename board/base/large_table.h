// Memory for the tables probed at every node (the transposition table, the
// evaluation caches and the pawn tables), and the index of a key in them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/base/units.h"

// key % divisor for any 64-bit key and a divisor from 1 to 2^32 - 1, by
// multiplications instead of a 64-bit division, which is slow and comes up
// at every node for each table probed (the method of Lemire, Kaser and Kurz,
// "Faster remainder by direct computation"). Exact: 128 bits of the inverse
// are more than the 64 + 32 bits it needs.
// A power of two, as the evaluation cache's entry counts of power-of-two
// sizes are, needs only the key's low bits.
struct TableModulo {
    __uint128_t inverse = 0;   // 2^128 / divisor rounded up, modulo 2^128
    uint64_t divisor = 1;
    uint64_t mask = 0;         // divisor - 1 for a power of two from 2 up, else 0
};

inline TableModulo table_modulo(uint32_t divisor) {
    TableModulo m;
    if (divisor == 0) return m;   // no table: every key at 0
    m.divisor = divisor;
    m.inverse = ~__uint128_t(0) / divisor + 1;
    if (divisor > 1 && (divisor & (divisor - 1)) == 0) m.mask = divisor - 1;
    return m;
}

inline uint64_t table_index(uint64_t key, const TableModulo &m) {
    if (m.mask) return key & m.mask;
    const __uint128_t fraction = m.inverse * key;   // the fractional part of key / divisor, in 128 bits
    const __uint128_t low = (fraction & ~uint64_t(0)) * m.divisor >> 64;
    return uint64_t((low + (fraction >> 64) * m.divisor) >> 64);
}

// Every table is made of whole large pages of this many megabytes, and so
// takes its size rounded up to them.
constexpr int LARGE_PAGE_MB = 2;

constexpr int MAX_TABLE_MB = 4095;     // entry counts are computed in 32 bits

// Entries of a table of that many megabytes (1 .. MAX_TABLE_MB).
inline uint32_t table_entries(int megabytes, size_t entry_size) {
    return uint32_t(megabytes) * uint32_t(BYTES_PER_MEGABYTE) / uint32_t(entry_size);
}

// A table of bytes bytes, all zero, aligned to and, where the system can,
// backed by large memory pages, so that the processor needs far fewer page
// lookups to reach its entries. The system hands it out zeroed, page by page
// as it is first touched: it is not cleared again here. Null when the memory
// cannot be had; given back with free_large_table and the same size.
void *new_large_table(size_t bytes);
void free_large_table(void *table, size_t bytes);
