// The evaluation driver, the material terms and king safety.
#include "eval/eval.h"

#include "board/position.h"
#include "board/tables.h"
#include "search/stats.h"

int32_t whiteRearPawnRow[10];
int32_t blackRearPawnRow[10];

namespace {

// Counters wrap rather than overflow: a long analysis can pass 2^31 nodes.
inline void countOne(int32_t& counter) { counter = (int32_t)((uint32_t)counter + 1u); }

// Shelter value of file x for a White king: own pawn still on rank 2 is best,
// one step up is a small loss, no pawn at all the worst; an enemy pawn that
// is missing (open file for his rooks) or already close costs too.
int whiteShelterFile(int x) {
    int own = whiteRearPawnRow[x + 1], enemy = blackRearPawnRow[x + 1];
    int v = own == 6 ? 0 : own == 5 ? -10 : own == 0 ? -25 : -20;
    v += enemy == 7 ? -15 : enemy == 5 ? -10 : enemy == 4 ? -5 : 0;
    return v;
}

int blackShelterFile(int x) {
    int own = blackRearPawnRow[x + 1], enemy = whiteRearPawnRow[x + 1];
    int v = own == 1 ? 0 : own == 2 ? -10 : own == 7 ? -25 : -20;
    v += enemy == 0 ? -15 : enemy == 2 ? -10 : enemy == 3 ? -5 : 0;
    return v;
}

// The two corner-side files count fully, the third one half (truncated).
int shelter(int kingFile, int (*fileValue)(int)) {
    if (kingFile <= 2) return fileValue(0) + fileValue(1) + fileValue(2) / 2;
    return fileValue(7) + fileValue(6) + fileValue(5) / 2;
}

// A king left in the centre suffers from files without any pawn next to it.
int openFilesAround(int kingFile) {
    int n = 0;
    for (int x = kingFile - 1; x <= kingFile + 1; ++x)
        if (whiteRearPawnRow[x + 1] == 0 && blackRearPawnRow[x + 1] == 7) ++n;
    return n;
}

}  // namespace

int materialScore() {
    const Position& p = position;
    int wn = p.whiteNonPawnCount, bn = p.blackNonPawnCount;
    int s = p.whiteMaterial - p.blackMaterial;
    if (wn + bn == 0) s += p.whiteCount[Pawn - 1] > p.blackCount[Pawn - 1] ? 50 : -50;
    // The side with more pieces welcomes exchanges of pieces.
    if (wn > bn) s -= 5 * bn;
    else if (bn > wn) s += 5 * wn;
    // Pieces are worth more than the same material in pawns.
    if (p.whiteMaterial == p.blackMaterial) {
        if (wn > bn) s += 30;
        else if (bn > wn) s -= 30;
    }
    return s;
}

void buildPawnFileRecords() {
    for (int i = 0; i < 10; ++i) {
        whiteRearPawnRow[i] = 0;
        blackRearPawnRow[i] = 7;
    }
    for (Bitboard b = position.whitePawns; b; ) {
        int s = bitScan(b);
        b ^= squareMask[s];
        int32_t& rear = whiteRearPawnRow[fileOf(s) + 1];
        if (rowOf(s) > rear) rear = rowOf(s);
    }
    for (Bitboard b = position.blackPawns; b; ) {
        int s = bitScan(b);
        b ^= squareMask[s];
        int32_t& rear = blackRearPawnRow[fileOf(s) + 1];
        if (rowOf(s) < rear) rear = rowOf(s);
    }
}

// Middle game while the enemy keeps more than 1400 in pieces; the term is
// scaled by the enemy's whole material, so it fades as he trades down.
int whiteKingScore() {
    const Position& p = position;
    int k = p.whiteKingSquare, f = fileOf(k);
    if (p.blackMaterial - 100 * p.blackCount[Pawn - 1] <= 1400) return kingEndTable[k];
    int v = kingMiddleTable[k];
    if (f <= 2 || f >= 5) {
        v += shelter(f, whiteShelterFile);
        // b3/g3 pushed without a bishop to guard the holes it leaves.
        int knightFile = f <= 2 ? 1 : 6;
        if (whiteRearPawnRow[knightFile + 1] == 5 && p.whiteCount[Bishop - 1] == 0) v -= 20;
    } else {
        v -= 10 * openFilesAround(f);
    }
    return p.blackMaterial * v / 3100;
}

int blackKingScore() {
    const Position& p = position;
    int k = p.blackKingSquare, f = fileOf(k);
    if (p.whiteMaterial - 100 * p.whiteCount[Pawn - 1] <= 1400) return kingEndTable[mirror(k)];
    int v = kingMiddleTable[mirror(k)];
    if (f <= 2 || f >= 5) {
        v += shelter(f, blackShelterFile);
        int knightFile = f <= 2 ? 1 : 6;
        if (blackRearPawnRow[knightFile + 1] == 2 && p.blackCount[Bishop - 1] == 0) v -= 20;
    } else {
        v -= 10 * openFilesAround(f);
    }
    return p.whiteMaterial * v / 3100;
}

int evaluate() {
    int s = materialScore();
    countOne(searchStats.evalCount);
    countOne(searchStats.nodeCount);
    buildPawnFileRecords();
    s += whiteKingScore() - blackKingScore();
    s += pawnStructureScore() + pieceScore();
    return s;
}
