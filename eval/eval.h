// Static evaluation from White's side in centipawns: material, king safety,
// pawn structure and the bishop, knight and rook terms.
#pragma once

#include <cstdint>

inline int mirror(int s) { return s ^ 56; }

// Rearmost pawn row per file (index = file + 1; 0 and 9 are off-board
// sentinels). Rebuilt by evaluate() before the terms that read them.
extern int32_t whiteRearPawnRow[10];
extern int32_t blackRearPawnRow[10];

extern const int32_t kingMiddleTable[64];
extern const int32_t kingEndTable[64];
extern const int32_t pawnSquareTable[64];
extern const int32_t bishopSquareTable[64];
extern const int32_t knightSquareTable[64];
extern const int32_t bishopPairBonus[9];

int evaluate();

// The parts of evaluate(), each from White's side. The pawn records must be
// current (buildPawnFileRecords) for all but materialScore.
int materialScore();
void buildPawnFileRecords();
int whiteKingScore();
int blackKingScore();   // subtracted from the score by evaluate()
int pawnStructureScore();
int pieceScore();
