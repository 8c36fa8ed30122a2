// Bishop, knight and rook terms: bishop pair, placement, bishop mobility and
// pawn colour, knight outposts, rooks on open files and on the seventh rank.
// The rearmost-pawn rows come as bytes, as the pawn cache keeps them.
#include "eval/eval.h"

#include "board/position.h"
#include "board/tables.h"

namespace {

inline int outpostBonus(int supporters) { return evalWeights.outpost[supporters]; }

// More than eight pawns only arises from a hand-made position.
inline int pairBonus(int pawns) { return evalWeights.bishopPair[pawns < 8 ? pawns : 8]; }

int bishopPair() {
    const Position& p = position;
    int wb = p.whiteCount[Bishop - 1], bb = p.blackCount[Bishop - 1];
    int q = 0;
    if (wb == 2 && bb < 2) q += pairBonus(p.whiteCount[Pawn - 1]);
    if (bb == 2 && wb < 2) q -= pairBonus(p.blackCount[Pawn - 1]);
    return q;
}

// Placement, squares reached (own men block and do not count) and, for a
// lone bishop, the own pawns fixed on its colour.
int whiteBishops() {
    const Position& p = position;
    const EvalWeights& w = evalWeights;
    bool lone = p.whiteCount[Bishop - 1] == 1;
    int q = 0;
    for (Bitboard b = p.whiteBishops; b; b &= b - 1) {
        int s = lowestSquare(b);
        q += w.bishopSquare[s];
        q += w.bishopMobility * popCount(bishopAttacksFrom(s) & ~p.whiteOccupied);
        if (lone) {
            Bitboard colour = (p.lightSquares & squareMask[s]) ? p.lightSquares : p.darkSquares;
            q += w.bishopPawnColour * popCount(p.whitePawns & colour);
        }
    }
    return q;
}

int blackBishops() {
    const Position& p = position;
    const EvalWeights& w = evalWeights;
    bool lone = p.blackCount[Bishop - 1] == 1;
    int q = 0;
    for (Bitboard b = p.blackBishops; b; b &= b - 1) {
        int s = lowestSquare(b);
        q += w.bishopSquare[mirror(s)];
        q += w.bishopMobility * popCount(bishopAttacksFrom(s) & ~p.blackOccupied);
        if (lone) {
            Bitboard colour = (p.lightSquares & squareMask[s]) ? p.lightSquares : p.darkSquares;
            q += w.bishopPawnColour * popCount(p.blackPawns & colour);
        }
    }
    return q;
}

// An outpost is a square no enemy pawn can ever attack: none stands ahead of
// it on a neighbouring file. Own pawns diagonally behind it then support it.
int whiteKnights(const int8_t* B) {
    const Position& p = position;
    int q = 0;
    for (Bitboard b = p.whiteKnights; b; b &= b - 1) {
        int s = lowestSquare(b);
        int f = fileOf(s), r = rowOf(s);
        q += evalWeights.knightSquare[s];
        if (r <= B[f] && r <= B[f + 2] && r > 0) {
            int supporters = 0;
            if (f > 0 && (p.whitePawns & squareMask[s - 9])) ++supporters;
            if (f < 7 && (p.whitePawns & squareMask[s - 7])) ++supporters;
            q += outpostBonus(supporters);
        }
    }
    return q;
}

int blackKnights(const int8_t* W) {
    const Position& p = position;
    int q = 0;
    for (Bitboard b = p.blackKnights; b; b &= b - 1) {
        int s = lowestSquare(b);
        int f = fileOf(s), r = rowOf(s);
        q += evalWeights.knightSquare[mirror(s)];
        if (r >= W[f] && r >= W[f + 2] && r < 7) {
            int supporters = 0;
            if (f > 0 && (p.blackPawns & squareMask[s + 7])) ++supporters;
            if (f < 7 && (p.blackPawns & squareMask[s + 9])) ++supporters;
            q += outpostBonus(supporters);
        }
    }
    return q;
}

// A file without own pawns is half open, without any pawn fully open.
int whiteRooks(const int8_t* W, const int8_t* B) {
    const EvalWeights& w = evalWeights;
    int q = 0;
    for (Bitboard b = position.whiteRooks; b; b &= b - 1) {
        int s = lowestSquare(b);
        int f = fileOf(s);
        if (W[f + 1] == 0) q += B[f + 1] == 7 ? w.rookOpen : w.rookHalfOpen;
        if (rowOf(s) == 1) q += w.rookSeventh;
    }
    return q;
}

int blackRooks(const int8_t* W, const int8_t* B) {
    const EvalWeights& w = evalWeights;
    int q = 0;
    for (Bitboard b = position.blackRooks; b; b &= b - 1) {
        int s = lowestSquare(b);
        int f = fileOf(s);
        if (B[f + 1] == 7) q += W[f + 1] == 0 ? w.rookOpen : w.rookHalfOpen;
        if (rowOf(s) == 6) q += w.rookSeventh;
    }
    return q;
}

}  // namespace

int pieceTerms(const int8_t* W, const int8_t* B) {
    return bishopPair() + whiteBishops() - blackBishops() + whiteKnights(B) - blackKnights(W) +
           whiteRooks(W, B) - blackRooks(W, B);
}

int pieceScore() {
    int8_t W[10], B[10];
    for (int i = 0; i < 10; ++i) {
        W[i] = (int8_t)whiteRearPawnRow[i];
        B[i] = (int8_t)blackRearPawnRow[i];
    }
    return pieceTerms(W, B);
}
