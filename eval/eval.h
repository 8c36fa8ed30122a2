// Static evaluation from White's side in centipawns: material, king safety,
// pawn structure and the bishop, knight and rook terms. Positive scores favour
// White whoever is to move; the searches negate it for Black.
#pragma once

#include <cstdint>

// The same file with the rank reflected (a1 <-> a8): a Black man on s reads
// the White tables at mirror(s).
inline int mirror(int s) { return s ^ 56; }

// Rearmost pawn row per file (index = file + 1; 0 and 9 are off-board
// sentinels). White: largest row, 0 when the file has no White pawn. Black:
// smallest row, 7 when it has none. Rebuilt by evaluate() before the terms
// that read them.
extern int32_t whiteRearPawnRow[10];
extern int32_t blackRearPawnRow[10];

extern const int32_t kingMiddleTable[64];
extern const int32_t kingEndTable[64];
extern const int32_t pawnSquareTable[64];
extern const int32_t bishopSquareTable[64];
extern const int32_t knightSquareTable[64];
extern const int32_t bishopPairBonus[9];   // by the side's own pawn count

// The score of `position`. Adds one to searchStats.evalCount and nodeCount.
int evaluate();

// The parts of evaluate(), each from White's side; evaluate() is their sum
// with the Black king term subtracted. None of them touches the counters.
// The pawn records must be current (buildPawnFileRecords) for all but
// materialScore.
int materialScore();      // material, pawn ending, exchange, pieces vs pawns
void buildPawnFileRecords();
int whiteKingScore();
int blackKingScore();     // good for Black when positive
int pawnStructureScore();
int pieceScore();
