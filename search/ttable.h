// Transposition table: one slot per position and side to move, replaced by
// depth. The console and xboard modes clear it after every input token, the
// UCI mode only for a new game; a clear takes constant time: every probe and
// store sees an entry written before the last clear as an all-zero one.
#pragma once

#include <cstdint>
#include "board/position.h"

// The key word keeps the position's key above the index bits; the index bits
// (the slot number, known from where the entry stands) hold the generation
// the entry was written in. An entry of another generation reads as empty.
// Bits 60 and 63 of the data word hold the age of the search that wrote it
// (low and high bit); while the table is cleared before every search it is
// always the same age, and they stay 0.
// All search threads share the table; each half of the key word is stored
// xor both halves of the data word, so that an entry torn between two
// threads' stores (whole words, or halves in the 32-bit program) reads as a
// miss.
struct HashEntry {
    uint64_t data;   // depth 0-11, move 12-43, score 44-59, age bit 0 60, bound 61-62, age bit 1 63
    uint64_t key;    // as stored: the key word xor data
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
    uint32_t age;          // 0..3, the age stores write; see newSearchAge
};
extern TranspositionTable transpositionTable;

// Sizes the table for sizeMb mebibytes, allocates it and prints its three
// lines. False when the size gives no usable table or allocation fails.
bool createTable(int sizeMb);
// Takes the table to a new generation and zeroes a few slots outright, so
// that no stale entry is left when a generation number comes round again.
void clearTable();
// How often the table was made or cleared: what a search learns beside the
// table (the full search's histories) is forgotten when this moves.
uint32_t tableClearCount();
void destroyTable();
// A search that keeps what earlier ones stored: from now on their entries
// give way to any store, whatever their depth, but are still probed until
// then. Four ages come round: an entry four searches old counts as new.
void newSearchAge();
// Per mille of the table written by the search of the present age, from a
// sample of its first slots.
int tableFullness();

enum ProbeResult { ProbeMiss, ProbeScore, ProbeNoNull };

// On ProbeScore, *score holds the value that ends the node.
ProbeResult probe(int side, int depth, int alpha, int beta, int searchPly, int* score);
void storeCutoff(int side, int depth, int score);
void storeResult(int side, int depth, int score, int nodeAlpha, Move move);
// The move stored for the current position with `side` to move, whatever
// its depth; 0 when there is none. Counts nothing, changes nothing.
Move tableMove(int side);

// The full search's access (search/full/): an entry is read whatever its
// depth, for its move alone when it is too shallow to answer the node, and
// stored with every bound, a cut-off with the move that made it. Scores are
// the caller's: mates relative to the node.
struct TableEntry {
    Move move;
    int score;
    int depth;
    int bound;   // HashBound
};
// Starts loading the slot of the current position with `side` to move, so
// that the probe a little later finds it in the cache.
void prefetchEntry(int side);
// False on a miss (another key, or nothing stored this generation).
bool readEntry(int side, TableEntry* entry);
// Replaces the slot unless it holds a deeper entry of this search; a store
// without a move keeps the move the slot held for the same position.
void storeEntry(int side, int depth, Move move, int score, int bound);

// Packing helpers, shared with tests.
uint64_t packEntry(int depth, Move move, int score, int bound);
inline int entryDepth(uint64_t d) { return (int)(d & 0xFFF); }
inline Move entryMove(uint64_t d) { return (Move)((d >> 12) & 0xFFFFFFFFu); }
inline int entryScore(uint64_t d) { return (int16_t)((d >> 44) & 0xFFFF); }
inline int entryBound(uint64_t d) { return (int)((d >> 61) & 3); }
inline int entryAge(uint64_t d) { return (int)(((d >> 60) & 1) | ((d >> 62) & 2)); }
inline uint64_t ageBits(uint32_t age) { return ((uint64_t)(age & 1) << 60) | ((uint64_t)(age & 2) << 62); }
