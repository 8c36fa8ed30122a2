// The evaluation driver, the material terms and king safety.
#include "eval/eval.h"

#include "board/position.h"
#include "board/tables.h"
#include "eval/counters.h"
#include "eval/pawncache.h"

thread_local int32_t whiteRearPawnRow[10];
thread_local int32_t blackRearPawnRow[10];

namespace {

// Shelter value of file x for a White king: own pawn still on rank 2 is best,
// one step up is a small loss, no pawn at all the worst; an enemy pawn that
// is missing (open file for his rooks) or already close costs too.
int whiteShelterFile(int x) {
    const EvalWeights& w = evalWeights;
    int own = whiteRearPawnRow[x + 1], enemy = blackRearPawnRow[x + 1];
    int v = w.shelterOwn[own == 6 ? 0 : own == 5 ? 1 : own == 0 ? 3 : 2];
    v += w.shelterEnemy[enemy == 7 ? 0 : enemy == 5 ? 1 : enemy == 4 ? 2 : 3];
    return v;
}

int blackShelterFile(int x) {
    const EvalWeights& w = evalWeights;
    int own = blackRearPawnRow[x + 1], enemy = whiteRearPawnRow[x + 1];
    int v = w.shelterOwn[own == 1 ? 0 : own == 2 ? 1 : own == 7 ? 3 : 2];
    v += w.shelterEnemy[enemy == 0 ? 0 : enemy == 2 ? 1 : enemy == 3 ? 2 : 3];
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

// The position keeps its material in the set's piece values (scoreValue) as
// well as in the fixed ones, which still decide the phase and the "same
// material" test.
int materialTerms(int balance) {
    const Position& p = position;
    const EvalWeights& w = evalWeights;
    int wn = p.whiteNonPawnCount, bn = p.blackNonPawnCount;
    int s = balance;
    if (wn + bn == 0) s += p.whiteCount[Pawn - 1] > p.blackCount[Pawn - 1] ? w.pawnEnding : -w.pawnEnding;
    // The side with more pieces welcomes exchanges of pieces.
    if (wn > bn) s -= w.exchangeUrge * bn;
    else if (bn > wn) s += w.exchangeUrge * wn;
    // Pieces are worth more than the same material in pawns.
    if (p.whiteMaterial == p.blackMaterial) {
        if (wn > bn) s += w.piecesOverPawns;
        else if (bn > wn) s -= w.piecesOverPawns;
    }
    return s;
}

}  // namespace

int materialScore() { return materialTerms(position.whiteScoreMaterial - position.blackScoreMaterial); }

// From the men counted and the set's values, whatever the position keeps.
int materialScoreAfresh() {
    const Position& p = position;
    int balance = 0;
    for (int t = 0; t < 5; ++t) balance += (p.whiteCount[t] - p.blackCount[t]) * evalWeights.material[t];
    return materialTerms(balance);
}

void buildPawnFileRecords() {
    for (int i = 0; i < 10; ++i) {
        whiteRearPawnRow[i] = 0;
        blackRearPawnRow[i] = 7;
    }
    for (Bitboard b = position.whitePawns; b; ) {
        int s = lowestSquare(b);
        b &= b - 1;
        int32_t& rear = whiteRearPawnRow[fileOf(s) + 1];
        if (rowOf(s) > rear) rear = rowOf(s);
    }
    for (Bitboard b = position.blackPawns; b; ) {
        int s = lowestSquare(b);
        b &= b - 1;
        int32_t& rear = blackRearPawnRow[fileOf(s) + 1];
        if (rowOf(s) < rear) rear = rowOf(s);
    }
}

int whiteKingPawnPart(int file) {
    if (file <= 2 || file >= 5) return shelter(file, whiteShelterFile);
    return evalWeights.kingOpenFile * openFilesAround(file);
}

int blackKingPawnPart(int file) {
    if (file <= 2 || file >= 5) return shelter(file, blackShelterFile);
    return evalWeights.kingOpenFile * openFilesAround(file);
}

// b3/g3 (b6/g6) pushed on the king's wing leaves holes a bishop must guard.
bool whiteFianchettoHole(int file) {
    if (file == 3 || file == 4) return false;
    return whiteRearPawnRow[(file <= 2 ? 1 : 6) + 1] == 5;
}

bool blackFianchettoHole(int file) {
    if (file == 3 || file == 4) return false;
    return blackRearPawnRow[(file <= 2 ? 1 : 6) + 1] == 2;
}

// Middle game while the enemy keeps more than 1400 in pieces; the term is
// scaled by the enemy's whole material, so it fades as he trades down.
int kingTerm(int tableSquare, int kingPawnPart, bool hole, int ownBishops, int enemyMaterial,
             int enemyPawns) {
    const EvalWeights& w = evalWeights;
    if (enemyMaterial - 100 * enemyPawns <= 1400) return w.kingEnd[tableSquare];
    int v = w.kingMiddle[tableSquare] + kingPawnPart;
    if (hole && ownBishops == 0) v += w.fianchettoHole;
    return enemyMaterial * v / 3100;
}

int whiteKingScore() {
    const Position& p = position;
    int k = p.whiteKingSquare, f = fileOf(k);
    return kingTerm(k, whiteKingPawnPart(f), whiteFianchettoHole(f), p.whiteCount[Bishop - 1],
                    p.blackMaterial, p.blackCount[Pawn - 1]);
}

int blackKingScore() {
    const Position& p = position;
    int k = p.blackKingSquare, f = fileOf(k);
    return kingTerm(mirror(k), blackKingPawnPart(f), blackFianchettoHole(f), p.blackCount[Bishop - 1],
                    p.whiteMaterial, p.whiteCount[Pawn - 1]);
}

int evaluate() {
    const Position& p = position;
    int s = materialScore();
    countEvaluation();
    const PawnEntry& e = pawnEntry();
    int wk = p.whiteKingSquare, bk = p.blackKingSquare;
    s += kingTerm(wk, e.kingPawnPart[White][fileOf(wk)], (e.fianchettoHoles[White] >> fileOf(wk)) & 1,
                  p.whiteCount[Bishop - 1], p.blackMaterial, p.blackCount[Pawn - 1]);
    s -= kingTerm(mirror(bk), e.kingPawnPart[Black][fileOf(bk)], (e.fianchettoHoles[Black] >> fileOf(bk)) & 1,
                  p.blackCount[Bishop - 1], p.whiteMaterial, p.whiteCount[Pawn - 1]);
    s += eightPawnTerms() + e.perPawnTerms;
    s += pieceTerms(e.whiteRear, e.blackRear);
    return s;
}

int evaluateAfresh() {
    buildPawnFileRecords();
    return materialScoreAfresh() + whiteKingScore() - blackKingScore() + pawnStructureScore() + pieceScore();
}
