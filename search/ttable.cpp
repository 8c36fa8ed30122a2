// Transposition table: two flat arrays (White to move, Black to move) of
// 16-byte entries, one slot per key, replaced by depth.
//
// Clearing is a new generation rather than a memory fill, which would cost
// over a second per input token with a table of a few GiB. The low bits of a
// stored key are known from the slot's index, so they carry the generation
// instead; an entry of any other generation reads exactly as an all-zero
// entry. Generation numbers come round again after indexMask clears, so each
// clear also zeroes a few slots outright: a sweep of the whole table takes
// entryCount / 4 clears, long before any number is reused.
#include "search/ttable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/tablememory.h"
#include "search/scores.h"
#include "search/stats.h"

TranspositionTable transpositionTable;

namespace {

const uint32_t sweepPerClear = 4;
uint32_t clears = 0;

inline uint64_t indexBits() { return (uint32_t)transpositionTable.indexMask; }

HashEntry& slotOf(int side) {
    HashEntry* table = side ? transpositionTable.whiteTable : transpositionTable.blackTable;
    return table[position.hashKey & indexBits()];
}

// Every search thread reads and writes the slots without a lock. The key word
// is stored xor a check of the data word, both its halves xored into each
// half, so that an entry whose words, or halves of words, come from two
// different stores reads as another key: a miss, never a wrong move or
// score. One thread reads back exactly what it stored.
inline uint64_t checkOf(uint64_t data) { return data ^ (data << 32 | data >> 32); }

#if UINTPTR_MAX > 0xFFFFFFFFu
inline uint64_t loadWord(const uint64_t& word) { return __atomic_load_n(&word, __ATOMIC_RELAXED); }
inline void storeWord(uint64_t& word, uint64_t value) { __atomic_store_n(&word, value, __ATOMIC_RELAXED); }
#else
// 32-bit x86 has no plain 64-bit load or store: the compiler would go
// through the x87 unit, a round trip through memory on every probe. Words
// move as two halves instead; the check covers a tear between them.
typedef uint32_t __attribute__((may_alias)) HalfWord;

inline uint64_t loadWord(const uint64_t& word) {
    const HalfWord* half = reinterpret_cast<const HalfWord*>(&word);
    uint32_t low = __atomic_load_n(&half[0], __ATOMIC_RELAXED);
    uint32_t high = __atomic_load_n(&half[1], __ATOMIC_RELAXED);
    return (uint64_t)high << 32 | low;
}

inline void storeWord(uint64_t& word, uint64_t value) {
    HalfWord* half = reinterpret_cast<HalfWord*>(&word);
    __atomic_store_n(&half[0], (uint32_t)value, __ATOMIC_RELAXED);
    __atomic_store_n(&half[1], (uint32_t)(value >> 32), __ATOMIC_RELAXED);
}
#endif

HashEntry loadEntry(const HashEntry& e) {
    uint64_t data = loadWord(e.data);
    return HashEntry{data, loadWord(e.key) ^ checkOf(data)};
}

void saveEntry(HashEntry& e, uint64_t data, uint64_t key) {
    storeWord(e.data, data);
    storeWord(e.key, key ^ checkOf(data));
}

// The slot of the current key as it would read in a table zero-filled at the
// last clear.
HashEntry visibleEntry(const HashEntry& slot) {
    const HashEntry e = loadEntry(slot);
    uint64_t mask = indexBits();
    if ((e.key & mask) != transpositionTable.generation) return HashEntry{0, 0};
    return HashEntry{e.data, (e.key & ~mask) | (position.hashKey & mask)};
}

bool tableReady() { return transpositionTable.whiteTable != nullptr; }

// An entry of an earlier search gives way whatever its depth.
bool keeps(const HashEntry& e, int depth, bool equalKept) {
    uint64_t d = visibleEntry(e).data;
    if ((uint32_t)entryAge(d) != transpositionTable.age && entryBound(d) != BoundNone) return false;
    return equalKept ? entryDepth(d) >= depth : entryDepth(d) > depth;
}

void writeEntry(HashEntry& e, int depth, Move move, int score, int bound) {
    saveEntry(e, packEntry(depth, move, score, bound) | ageBits(transpositionTable.age),
              (position.hashKey & ~indexBits()) | transpositionTable.generation);
}

}  // namespace

uint64_t packEntry(int depth, Move move, int score, int bound) {
    return ((uint64_t)(depth & 0xFFF)) | ((uint64_t)move << 12) |
           ((uint64_t)(uint16_t)score << 44) | ((uint64_t)(bound & 3) << 61);
}

bool createTable(int sizeMb) {
    // Only 1..4095 MiB give a table: the size arithmetic keeps the low 12 bits
    // of the mebibyte count, so 4096 and above would wrap around.
    if (sizeMb < 1 || sizeMb > largestTableMb) return false;
    uint32_t b = (uint32_t)sizeMb * 1048576u / 16;
    uint32_t c = 1;
    while (b != 0) {
        b /= 2;
        c *= 2;
    }
    int32_t count = (int32_t)(c / 4);

    destroyTable();
    size_t bytes = (size_t)count * sizeof(HashEntry);
    HashEntry* white = (HashEntry*)allocateTableMemory(bytes);
    HashEntry* black = white ? (HashEntry*)allocateTableMemory(bytes) : nullptr;
    if (!white || !black) {
        freeTableMemory(white, bytes);
        return false;
    }
    clears++;
    transpositionTable.whiteTable = white;
    transpositionTable.blackTable = black;
    transpositionTable.entryCount = count;
    transpositionTable.indexMask = count - 1;
    transpositionTable.generation = 1;
    transpositionTable.sweep = 0;

    printf("Tranposition: %d positions\n", (int)(2 * (int64_t)count));
    printf("Hash table size: %dk\n", (int)(2 * (int64_t)count * (int64_t)sizeof(HashEntry) / 1024));
    printf("Mask: 0x%x\n", (unsigned)transpositionTable.indexMask);
    return true;
}

uint32_t tableClearCount() { return clears; }

void clearTable() {
    clears++;
    if (!tableReady()) return;
    TranspositionTable& t = transpositionTable;
    t.generation = t.generation % (uint32_t)t.indexMask + 1;
    for (uint32_t i = 0; i < sweepPerClear; i++) {
        uint32_t s = (t.sweep + i) & (uint32_t)t.indexMask;
        saveEntry(t.whiteTable[s], 0, 0);
        saveEntry(t.blackTable[s], 0, 0);
    }
    t.sweep = (t.sweep + sweepPerClear) & (uint32_t)t.indexMask;
}

void newSearchAge() { transpositionTable.age = (transpositionTable.age + 1) & 3; }

int tableFullness() {
    if (!tableReady()) return 0;
    const int sample = 500;   // slots of each array: 1000 in all
    int used = 0;
    for (int i = 0; i < sample && i < transpositionTable.entryCount; i++) {
        for (const HashEntry* table : {transpositionTable.whiteTable, transpositionTable.blackTable}) {
            uint64_t d = visibleEntry(table[i]).data;
            if (entryBound(d) != BoundNone && (uint32_t)entryAge(d) == transpositionTable.age) used++;
        }
    }
    return used * 1000 / (2 * std::min(sample, (int)transpositionTable.entryCount));
}

void destroyTable() {
    size_t bytes = (size_t)transpositionTable.entryCount * sizeof(HashEntry);
    freeTableMemory(transpositionTable.whiteTable, bytes);
    freeTableMemory(transpositionTable.blackTable, bytes);
    transpositionTable = TranspositionTable{};
}

ProbeResult probe(int side, int depth, int alpha, int beta, int searchPly, int* score) {
    if (!tableReady()) return ProbeMiss;
    const HashEntry e = visibleEntry(slotOf(side));
    if (e.key != position.hashKey || entryDepth(e.data) < depth) return ProbeMiss;

    searchStats.ttHits++;
    position.hashMoveSlot[searchPly] = MoveEntry{entryMove(e.data), 0};
    int s = entryScore(e.data);
    switch (entryBound(e.data)) {
    case BoundExact:
        // A mate found n plies below the stored node is n + searchPly - 1
        // plies from the root here; move it toward zero to stay comparable.
        if (s >= mateBound) s = (int16_t)(s - searchPly + 1);
        else if (s <= -mateBound) s = (int16_t)(s + searchPly - 1);
        *score = s;
        return ProbeScore;
    case BoundUpper:
        if (alpha >= s) {
            *score = s;
            return ProbeScore;
        }
        break;
    case BoundLower:
        if (s >= beta) {
            *score = s;
            return ProbeScore;
        }
        break;
    }
    return ProbeNoNull;
}

Move tableMove(int side) {
    if (!tableReady()) return 0;
    const HashEntry e = visibleEntry(slotOf(side));
    return e.key == position.hashKey ? entryMove(e.data) : 0;
}

void prefetchEntry(int side) {
    if (tableReady()) __builtin_prefetch(&slotOf(side));
}

bool readEntry(int side, TableEntry* entry) {
    if (!tableReady()) return false;
    const HashEntry e = visibleEntry(slotOf(side));
    if (e.key != position.hashKey || entryBound(e.data) == BoundNone) return false;
    searchStats.ttHits++;
    *entry = TableEntry{entryMove(e.data), entryScore(e.data), entryDepth(e.data), entryBound(e.data)};
    return true;
}

void storeEntry(int side, int depth, Move move, int score, int bound) {
    if (!tableReady()) return;
    // A deeper entry of this search is worth more than a shallow one, unless
    // the new one is exact; older entries always give way.
    const int keptMargin = 3;
    HashEntry& slot = slotOf(side);
    const HashEntry old = visibleEntry(slot);
    if (entryBound(old.data) != BoundNone) {
        bool sameKey = old.key == position.hashKey;
        bool current = (uint32_t)entryAge(old.data) == transpositionTable.age;
        if (sameKey && move == 0) move = entryMove(old.data);
        if (current && bound != BoundExact && entryDepth(old.data) > depth + keptMargin) {
            searchStats.ttCollisions++;
            return;
        }
    }
    writeEntry(slot, depth < 0 ? 0 : depth, move, score, bound);
}

void storeCutoff(int side, int depth, int score) {
    if (!tableReady()) return;
    HashEntry& e = slotOf(side);
    if (keeps(e, depth, false)) {
        searchStats.ttCollisions++;
        return;
    }
    writeEntry(e, depth, 0, score, BoundLower);
}

void storeResult(int side, int depth, int score, int nodeAlpha, Move move) {
    if (!tableReady()) return;
    HashEntry& e = slotOf(side);
    if (keeps(e, depth, true)) return;
    writeEntry(e, depth, move, score, score > nodeAlpha ? BoundExact : BoundUpper);
}
