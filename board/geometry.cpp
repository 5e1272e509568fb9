#include "board/geometry.h"

#if defined(__x86_64__) && !defined(__POPCNT__)
// Asked before any other code runs that could use the answer: the
// processor's description is filled in first.
static bool processor_counts_bits() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt");
}

const bool use_bit_counting_copy = processor_counts_bits();
#endif
