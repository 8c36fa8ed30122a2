// Bishop, knight and rook terms: bishop pair, placement, bishop mobility and
// pawn colour, knight outposts, rooks on open files and on the seventh rank.
#include "eval/eval.h"

#include "board/position.h"
#include "board/tables.h"

namespace {

inline int countBits(Bitboard b) {
    int n = 0;
    for (; b; b &= b - 1) ++n;
    return n;
}

inline int outpostBonus(int supporters) { return supporters == 2 ? 8 : supporters == 1 ? 6 : 0; }

// More than eight pawns only arises from a hand-made position.
inline int pairBonus(int pawns) { return bishopPairBonus[pawns < 8 ? pawns : 8]; }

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
    bool lone = p.whiteCount[Bishop - 1] == 1;
    int q = 0;
    for (Bitboard b = p.whiteBishops; b; ) {
        int s = bitScan(b);
        b ^= squareMask[s];
        q += bishopSquareTable[s];
        q += countBits(bishopAttacksFrom(s) & ~p.whiteOccupied);
        if (lone) {
            Bitboard colour = (p.lightSquares & squareMask[s]) ? p.lightSquares : p.darkSquares;
            q += countBits(p.whitePawns & colour);
        }
    }
    return q;
}

int blackBishops() {
    const Position& p = position;
    bool lone = p.blackCount[Bishop - 1] == 1;
    int q = 0;
    for (Bitboard b = p.blackBishops; b; ) {
        int s = bitScan(b);
        b ^= squareMask[s];
        q += bishopSquareTable[mirror(s)];
        q += countBits(bishopAttacksFrom(s) & ~p.blackOccupied);
        if (lone) {
            Bitboard colour = (p.lightSquares & squareMask[s]) ? p.lightSquares : p.darkSquares;
            q += countBits(p.blackPawns & colour);
        }
    }
    return q;
}

// An outpost is a square no enemy pawn can ever attack: none stands ahead of
// it on a neighbouring file. Own pawns diagonally behind it then support it.
int whiteKnights() {
    const Position& p = position;
    const int32_t* B = blackRearPawnRow;
    int q = 0;
    for (Bitboard b = p.whiteKnights; b; ) {
        int s = bitScan(b);
        b ^= squareMask[s];
        int f = fileOf(s), r = rowOf(s);
        q += knightSquareTable[s];
        if (r <= B[f] && r <= B[f + 2] && r > 0) {
            int supporters = 0;
            if (f > 0 && (p.whitePawns & squareMask[s - 9])) ++supporters;
            if (f < 7 && (p.whitePawns & squareMask[s - 7])) ++supporters;
            q += outpostBonus(supporters);
        }
    }
    return q;
}

int blackKnights() {
    const Position& p = position;
    const int32_t* W = whiteRearPawnRow;
    int q = 0;
    for (Bitboard b = p.blackKnights; b; ) {
        int s = bitScan(b);
        b ^= squareMask[s];
        int f = fileOf(s), r = rowOf(s);
        q += knightSquareTable[mirror(s)];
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
int whiteRooks() {
    const int32_t* W = whiteRearPawnRow;
    const int32_t* B = blackRearPawnRow;
    int q = 0;
    for (Bitboard b = position.whiteRooks; b; ) {
        int s = bitScan(b);
        b ^= squareMask[s];
        int f = fileOf(s);
        if (W[f + 1] == 0) q += B[f + 1] == 7 ? 15 : 10;
        if (rowOf(s) == 1) q += 20;
    }
    return q;
}

int blackRooks() {
    const int32_t* W = whiteRearPawnRow;
    const int32_t* B = blackRearPawnRow;
    int q = 0;
    for (Bitboard b = position.blackRooks; b; ) {
        int s = bitScan(b);
        b ^= squareMask[s];
        int f = fileOf(s);
        if (B[f + 1] == 7) q += W[f + 1] == 0 ? 15 : 10;
        if (rowOf(s) == 6) q += 20;
    }
    return q;
}

}  // namespace

int pieceScore() {
    return bishopPair() + whiteBishops() - blackBishops() + whiteKnights() - blackKnights() +
           whiteRooks() - blackRooks();
}
