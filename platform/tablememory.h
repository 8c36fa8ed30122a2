// Memory for the transposition table: zero-filled, and already mapped when
// it is handed out. A table left to fault in page by page during the search
// costs a page fault per 4 KiB touched, which in virtual machines made the
// first seconds of a search three times slower; where the system offers
// them, the table also sits on huge pages, fewer misses in the address cache.
#pragma once

#include <cstddef>

// Null when the memory cannot be had.
void* allocateTableMemory(size_t bytes);
// `bytes` as it was allocated; null memory is ignored.
void freeTableMemory(void* memory, size_t bytes);
