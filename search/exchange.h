// Static exchange evaluation and piece values for the search.
#pragma once

#include "board/position.h"

extern const int32_t pieceValue[7];

Bitboard attackersOf(int square, int side);
// The square of the cheapest man of `side` in set, or -1 when it has none there.
int cheapestAttacker(Bitboard set, int side);
Bitboard addXrayAttackers(int removed, int target, Bitboard set);
int exchangeScore(Move move, int side);
