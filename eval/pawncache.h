// A small cache of what the evaluation computes from the pawns alone, keyed
// by the two pawn bitboards themselves, so that a hit gives exactly what the
// evaluation would compute. Most positions of a search share their pawns with
// thousands of others.
#pragma once

#include <cstdint>
#include "board/position.h"

struct alignas(64) PawnEntry {
    Bitboard whitePawns;
    Bitboard notBlackPawns;      // complemented: an all-zero entry fits no position
    int16_t perPawnTerms;        // pawnStructureScore() without the eight-pawn terms
    uint8_t fianchettoHoles[2];  // [side], bit f: the hole test holds for a king on file f
    int8_t kingPawnPart[2][8];   // [side][king file]: shelter or open files, middle game
    int8_t whiteRear[10];        // whiteRearPawnRow
    int8_t blackRear[10];        // blackRearPawnRow
};

// The entry of the current pawn configuration, computed on a miss from the
// evaluation's own parts (which leaves the pawn records current).
const PawnEntry& pawnEntry();
// Forgets every entry (for tests that want the evaluation computed afresh).
void clearPawnCache();
