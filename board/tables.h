// Rotated-bitboard maps, the bit scan, and the rebuild of every derived field
// of the position from its mailbox board.
#pragma once

#include "board/position.h"

// Constant square maps of the three rotated occupancy boards.
extern const int32_t rot90Map[64];
extern const int32_t rot90Inverse[64];
extern const int32_t a1h8Map[64];
extern const int32_t a8h1Map[64];
extern const int32_t a1h8Length[64];
extern const int32_t a1h8Shift[64];
extern const int32_t a1h8Index[64];
extern const int32_t a1h8Inverse[64];
extern const int32_t a8h1Length[64];
extern const int32_t a8h1Shift[64];
extern const int32_t a8h1Index[64];
extern const int32_t a8h1Inverse[64];

extern Bitboard squareMask[64];
extern uint8_t highBit16[65536];

// Ray directions, in the order of Position::rays.
enum RayIndex { RayEast = 0, RaySouthWest = 1, RaySouth = 2, RaySouthEast = 3,
                RayWest = 4, RayNorthEast = 5, RayNorth = 6, RayNorthWest = 7 };

// The ray that runs from a square in `step` (+-1, +-7, +-8, +-9; -9 otherwise).
inline int rayOfStep(int step) {
    switch (step) {
    case 1: return RayEast;
    case 7: return RaySouthWest;
    case 8: return RaySouth;
    case 9: return RaySouthEast;
    case -1: return RayWest;
    case -7: return RayNorthEast;
    case -8: return RayNorth;
    default: return RayNorthWest;   // -9
    }
}

void buildHighBit16();

// Fills every derived field and table of `position` from `position.board`.
// The record must have been cleared first (resetPosition / clearPosition).
void setupPosition();

// One of the set squares of a nonzero bitboard; fixes the engine's visiting
// order: bits 32..47, 48..63, 0..15, 16..31, highest first in each group.
// The highest bit of each quarter is what highBit16 holds; the processor's
// bit scan finds it without the 64 KiB table's cache misses.
inline int highBitOf16(uint32_t x) { return 31 - __builtin_clz(x); }   // x nonzero

inline int bitScan(Bitboard b) {
    uint32_t hi = (uint32_t)(b >> 32);
    uint32_t lo = (uint32_t)b;
    if (hi) {
        if (hi & 0xFFFF) return 32 + highBitOf16(hi & 0xFFFF);
        return 48 + highBitOf16(hi >> 16);
    }
    if (lo & 0xFFFF) return highBitOf16(lo & 0xFFFF);
    return 16 + highBitOf16((lo >> 16) | 1);   // an empty board gives 16, as the table did
}

// For loops whose order does not matter (sums): the lowest and the highest
// set square of a nonzero bitboard, and the number of set squares. The
// 32-bit build scans the halves itself rather than call the library.
inline int lowestSquare(Bitboard b) {
    if (sizeof(void*) >= 8) return __builtin_ctzll(b);
    uint32_t lo = (uint32_t)b;
    return lo ? __builtin_ctz(lo) : 32 + __builtin_ctz((uint32_t)(b >> 32));
}
inline int highestSquare(Bitboard b) {
    if (sizeof(void*) >= 8) return 63 - __builtin_clzll(b);
    uint32_t hi = (uint32_t)(b >> 32);
    return hi ? 63 - __builtin_clz(hi) : 31 - __builtin_clz((uint32_t)b);
}
// Counted in parallel within the word; the 32-bit build counts the halves
// separately, a 64-bit multiplication being three there.
inline int popCountInWord(Bitboard b) {
    if (sizeof(void*) >= 8) {
        b = b - ((b >> 1) & 0x5555555555555555ull);
        b = (b & 0x3333333333333333ull) + ((b >> 2) & 0x3333333333333333ull);
        b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return (int)((b * 0x0101010101010101ull) >> 56);
    }
    uint32_t lo = (uint32_t)b, hi = (uint32_t)(b >> 32);
    lo = lo - ((lo >> 1) & 0x55555555u);
    hi = hi - ((hi >> 1) & 0x55555555u);
    lo = (lo & 0x33333333u) + ((lo >> 2) & 0x33333333u);
    hi = (hi & 0x33333333u) + ((hi >> 2) & 0x33333333u);
    uint32_t x = ((lo + (lo >> 4)) & 0x0F0F0F0Fu) + ((hi + (hi >> 4)) & 0x0F0F0F0Fu);   // bytes up to 16
    return (int)((x * 0x01010101u) >> 24);
}

// The processor's own count where it has one (nearly every x86 since 2008,
// known at start-up): a call to it still costs less than the count above.
#if defined(__x86_64__) || defined(__i386__)
#define ORVEK_POPCNT_INSTRUCTION 1
extern const bool hasPopCountInstruction;
__attribute__((target("popcnt"))) inline int popCountInstruction(Bitboard b) {
    if (sizeof(void*) >= 8) return __builtin_popcountll(b);
    return __builtin_popcount((uint32_t)b) + __builtin_popcount((uint32_t)(b >> 32));
}
#endif

inline int popCount(Bitboard b) {
#ifdef ORVEK_POPCNT_INSTRUCTION
    if (hasPopCountInstruction) return popCountInstruction(b);
#endif
    return popCountInWord(b);
}

// Slider lookups through the rotated occupancy boards.
inline Bitboard rankAttacksFrom(int s) {
    return position.rankAttacks[s][(position.occupied >> (8 * (s >> 3))) & 255];
}
inline Bitboard fileAttacksFrom(int s) {
    return position.fileAttacks[s][(position.occupiedRot90 >> (56 - 8 * (s & 7))) & 255];
}
inline Bitboard diagA8H1AttacksFrom(int s) {
    return position.diagA8H1Attacks[s]
        [(position.occupiedA8H1 >> a8h1Shift[s]) & 255];
}
inline Bitboard diagA1H8AttacksFrom(int s) {
    return position.diagA1H8Attacks[s]
        [(position.occupiedA1H8 >> a1h8Shift[s]) & 255];
}
inline Bitboard rookAttacksFrom(int s) { return rankAttacksFrom(s) | fileAttacksFrom(s); }
inline Bitboard bishopAttacksFrom(int s) { return diagA8H1AttacksFrom(s) | diagA1H8AttacksFrom(s); }
inline Bitboard queenAttacksFrom(int s) { return rookAttacksFrom(s) | bishopAttacksFrom(s); }
