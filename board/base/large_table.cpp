#include "board/base/large_table.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr size_t LARGE_PAGE = size_t(LARGE_PAGE_MB) * size_t(BYTES_PER_MEGABYTE);

size_t whole_pages(size_t bytes) { return (bytes + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE; }

}  // namespace

void *new_large_table(size_t bytes) {
    if (bytes == 0) return nullptr;
    const size_t rounded = whole_pages(bytes);
    // One large page more than the table, so that an aligned start lies
    // within; the parts before and after it go back at once.
    void *mapped = mmap(nullptr, rounded + LARGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const uintptr_t start = uintptr_t(mapped), aligned = (start + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE;
    if (aligned > start) munmap(mapped, aligned - start);
    const size_t after = start + LARGE_PAGE - aligned;
    if (after > 0) munmap(reinterpret_cast<void *>(aligned + rounded), after);
    void *table = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(table, rounded, MADV_HUGEPAGE);   // a request: without it the table works the same
#endif
    return table;
}

void free_large_table(void *table, size_t bytes) {
    if (table) munmap(table, whole_pages(bytes));
}
