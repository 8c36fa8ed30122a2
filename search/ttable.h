// Transposition table: one slot per position and side to move, replaced by
// depth. Cleared after every input token.
#pragma once

#include <cstdint>
#include "board/position.h"

struct HashEntry {
    uint64_t data;   // depth 0-11, move 12-43, score 44-59, bound 61-62
    uint64_t key;
};

enum HashBound { BoundNone = 0, BoundExact = 1, BoundUpper = 2, BoundLower = 3 };

struct TranspositionTable {
    HashEntry* whiteTable;
    HashEntry* blackTable;
    int32_t entryCount;
    int32_t indexMask;
};
extern TranspositionTable transpositionTable;

// Sizes the table for sizeMb mebibytes, allocates it and prints its three
// lines. False when the size gives no usable table or allocation fails.
bool createTable(int sizeMb);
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
