// The pawn cache: a direct-mapped table of 8192 entries (512 KiB); a new
// configuration replaces whatever shared its slot.
#include "eval/pawncache.h"

#include <cstring>

#include "eval/eval.h"

namespace {

const int cacheBits = 13;
thread_local PawnEntry pawnCache[1 << cacheBits];   // one per search thread

// Any mix of the two boards will do: the entry holds the boards themselves.
// 32-bit multiplications, cheap in both builds.
inline uint32_t slotOf(Bitboard white, Bitboard black) {
    uint32_t h = ((uint32_t)white * 0x9E3779B1u) ^ ((uint32_t)(white >> 32) * 0x85EBCA77u) ^
                 ((uint32_t)black * 0xC2B2AE3Du) ^ ((uint32_t)(black >> 32) * 0x27D4EB2Fu);
    h ^= h >> 15;
    return (h * 0x2C1B3C6Du) >> (32 - cacheBits);
}

void fill(PawnEntry& e, Bitboard white, Bitboard black) {
    buildPawnFileRecords();
    e.whitePawns = white;
    e.notBlackPawns = ~black;
    e.perPawnTerms = (int16_t)perPawnTerms();
    e.fianchettoHoles[White] = e.fianchettoHoles[Black] = 0;
    for (int f = 0; f < 8; ++f) {
        e.kingPawnPart[White][f] = (int8_t)whiteKingPawnPart(f);
        e.kingPawnPart[Black][f] = (int8_t)blackKingPawnPart(f);
        if (whiteFianchettoHole(f)) e.fianchettoHoles[White] |= (uint8_t)(1u << f);
        if (blackFianchettoHole(f)) e.fianchettoHoles[Black] |= (uint8_t)(1u << f);
    }
    for (int i = 0; i < 10; ++i) {
        e.whiteRear[i] = (int8_t)whiteRearPawnRow[i];
        e.blackRear[i] = (int8_t)blackRearPawnRow[i];
    }
}

}  // namespace

const PawnEntry& pawnEntry() {
    Bitboard white = position.whitePawns, black = position.blackPawns;
    PawnEntry& e = pawnCache[slotOf(white, black)];
    if (e.whitePawns != white || e.notBlackPawns != ~black) fill(e, white, black);
    return e;
}

void clearPawnCache() { memset(pawnCache, 0, sizeof pawnCache); }
