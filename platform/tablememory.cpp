#include "platform/tablememory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The address sanitizer checks the table's bounds only in memory from the heap.
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>
#define ORVEK_OWN_MAPPING 1
#endif

#ifdef ORVEK_OWN_MAPPING

namespace {

const size_t hugePage = 2 * 1024 * 1024, smallPage = 4096;

// Tables of a huge page and more sit on huge pages' boundaries.
size_t alignmentFor(size_t bytes) { return bytes >= hugePage ? hugePage : smallPage; }
size_t mappedSize(size_t bytes) {
    size_t unit = alignmentFor(bytes);
    return (bytes + unit - 1) / unit * unit;
}

}  // namespace

// The table is mapped on its own rather than taken from the heap: the
// allocator serves blocks of a few MiB from the heap once it has seen one
// freed, and each new table (a GUI may send the hash size again before
// every game) then left another gap behind, up to ten times the table's
// size. A mapping of its own goes back to the system whole.
void* allocateTableMemory(size_t bytes) {
    if (bytes == 0) return nullptr;
    size_t size = mappedSize(bytes), unit = alignmentFor(bytes);
    // Mapped a unit larger, then trimmed to the unit's boundary.
    size_t span = size + unit;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    uintptr_t start = (uintptr_t)raw, aligned = (start + unit - 1) & ~(uintptr_t)(unit - 1);
    if (aligned > start) munmap(raw, aligned - start);
    if (start + span > aligned + size) munmap((void*)(aligned + size), start + span - (aligned + size));
    void* memory = (void*)aligned;
    if (unit == hugePage) madvise(memory, size, MADV_HUGEPAGE);   // a hint: refused, the pages stay small
    std::memset(memory, 0, size);           // writing maps every page now
    return memory;
}

void freeTableMemory(void* memory, size_t bytes) {
    if (memory) munmap(memory, mappedSize(bytes));
}

#else

void* allocateTableMemory(size_t bytes) {
    if (bytes == 0) return nullptr;
    void* memory = std::malloc(bytes);
    if (memory) std::memset(memory, 0, bytes);   // writing maps every page now
    return memory;
}

void freeTableMemory(void* memory, size_t) { std::free(memory); }

#endif
