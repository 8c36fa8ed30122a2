/*
 * Blocks of 2 MiB and more are aligned for huge pages where Linux has them, others come from
 * malloc; both are zeroed here and go back through free.
 */
#include "platform/tablememory.h"

#include <cstdlib>
#include <cstring>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define ORVEK_HUGE_PAGES 1
#endif

void* allocateTableMemory(size_t bytes) {
    if (bytes == 0) return nullptr;
#ifdef ORVEK_HUGE_PAGES
    const size_t hugePage = 2 * 1024 * 1024;
    if (bytes >= hugePage) {
        // aligned_alloc wants a multiple of the alignment: 3 MiB becomes 4 MiB.
        size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
        void* memory = std::aligned_alloc(hugePage, rounded);
        if (!memory) return nullptr;
        // Must precede the memset, whose writes map the pages.
        madvise(memory, rounded, MADV_HUGEPAGE);   // a hint: refused, the pages stay small
        std::memset(memory, 0, rounded);
        return memory;
    }
#endif
    void* memory = std::malloc(bytes);
    if (memory) std::memset(memory, 0, bytes);   // writing maps every page now
    return memory;
}

void freeTableMemory(void* memory) { std::free(memory); }
