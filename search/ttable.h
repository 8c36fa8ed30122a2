// Transposition table: one slot per position and side to move, replaced by
// depth. Cleared after every input token, in constant time: every probe and
// store sees an entry written before the last clear as an all-zero one.
#pragma once

#include <cstdint>
#include "board/position.h"

// The key word keeps the position's key above the index bits; the index bits
// (the slot number, known from where the entry stands) hold the generation
// the entry was written in. An entry of another generation reads as empty.
struct HashEntry {
    uint64_t data;   // depth 0-11, move 12-43, score 44-59, bound 61-62
    uint64_t key;
};

enum HashBound { BoundNone = 0, BoundExact = 1, BoundUpper = 2, BoundLower = 3 };

// Table sizes in MiB: the size arithmetic keeps the low 12 bits.
const int largestTableMb = 4095;
const int defaultTableMb = 32;

struct TranspositionTable {
    HashEntry* whiteTable;
    HashEntry* blackTable;
    int32_t entryCount;
    int32_t indexMask;
    uint32_t generation;   // 1..indexMask; 0 marks an entry zeroed outright
    uint32_t sweep;        // next slot the clears zero outright
};
extern TranspositionTable transpositionTable;

// Sizes the table for sizeMb mebibytes, allocates it and prints its three
// lines. False when the size gives no usable table or allocation fails.
bool createTable(int sizeMb);
// Takes the table to a new generation and zeroes a few slots outright, so
// that no stale entry is left when a generation number comes round again.
void clearTable();
void destroyTable();

enum ProbeResult { ProbeMiss, ProbeScore, ProbeNoNull };

// On ProbeScore, *score holds the value that ends the node.
ProbeResult probe(int side, int depth, int alpha, int beta, int searchPly, int* score);
void storeCutoff(int side, int depth, int score);
void storeResult(int side, int depth, int score, int nodeAlpha, Move move);

// Packing helpers, shared with tests.
uint64_t packEntry(int depth, Move move, int score, int bound);
inline int entryDepth(uint64_t d) { return (int)(d & 0xFFF); }
inline Move entryMove(uint64_t d) { return (Move)((d >> 12) & 0xFFFFFFFFu); }
inline int entryScore(uint64_t d) { return (int16_t)((d >> 44) & 0xFFFF); }
inline int entryBound(uint64_t d) { return (int)((d >> 61) & 3); }
