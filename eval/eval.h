// Static evaluation from White's side in centipawns: material, king safety,
// pawn structure and the bishop, knight and rook terms, weighted by the
// active weight set (eval/weights.h). Positive scores favour
// White whoever is to move; the searches negate it for Black.
#pragma once

#include <cstdint>

#include "eval/weights.h"

// The same file with the rank reflected (a1 <-> a8): a Black man on s reads
// the White tables at mirror(s).
inline int mirror(int s) { return s ^ 56; }

// Rearmost pawn row per file (index = file + 1; 0 and 9 are off-board
// sentinels). White: largest row, 0 when the file has no White pawn. Black:
// smallest row, 7 when it has none. Built by buildPawnFileRecords() for the
// parts below; evaluate() takes them from its pawn cache instead and builds
// them only for a pawn configuration it has not seen.
extern thread_local int32_t whiteRearPawnRow[10];
extern thread_local int32_t blackRearPawnRow[10];


// The score of `position`. Adds one to searchStats.evalCount and nodeCount.
// Takes what depends on the pawns alone from the pawn cache.
int evaluate();

// The full search's score: evaluate() and fullTerms(), the mobility, king
// attack, threat and passed-pawn race terms the classic evaluation lacks
// (eval/fullterms.cpp). Counts as evaluate() does.
int evaluateFull();
int fullTerms();   // from White's side, blended by the pieces left

// The same score computed afresh from the parts below, without the cache and
// without counting, the material counted from the men with the active set's
// values; rebuilds the pawn records.
int evaluateAfresh();

// The parts of evaluate(), each from White's side; evaluate() is their sum
// with the Black king term subtracted. None of them touches the counters.
// The pawn records must be current (buildPawnFileRecords) for all but
// materialScore.
int materialScore();      // material, pawn ending, exchange, pieces vs pawns
int materialScoreAfresh();   // the same, not trusting the position's sums
void buildPawnFileRecords();
int whiteKingScore();
int blackKingScore();     // good for Black when positive
int pawnStructureScore();
int pieceScore();

// What the parts compute from the pawn records alone, kept by the pawn cache.
int perPawnTerms();                // pawnStructureScore() less the eight-pawn terms
int whiteKingPawnPart(int file);   // middle-game shelter or open files, king on `file`
int blackKingPawnPart(int file);
bool whiteFianchettoHole(int file);   // b3/g3 pushed on the king's wing
bool blackFianchettoHole(int file);
// The rest of those parts, given the pawn-dependent values.
int eightPawnTerms();
int kingTerm(int tableSquare, int kingPawnPart, bool hole, int ownBishops, int enemyMaterial,
             int enemyPawns);
int pieceTerms(const int8_t* whiteRear, const int8_t* blackRear);
