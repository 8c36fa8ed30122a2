// Castling layouts: the squares each castling needs, worked out once when a
// position is set up so that the generator and make/unmake only look them up.
#include "board/castling.h"

#include <algorithm>

bool chess960Rules = false;

namespace {

// The squares from a to b, both included, on one rank.
Bitboard rankSpan(int a, int b) {
    Bitboard span = 0;
    for (int s = std::min(a, b); s <= std::max(a, b); s++) span |= (Bitboard)1 << s;
    return span;
}

}  // namespace

void setCastlingLayout(const int kingHome[2], const int rookHome[2][2]) {
    CastlingLayout& c = position.castling;
    for (int side = 0; side < 2; side++) {
        int king = kingHome[side];
        c.kingHome[side] = (int8_t)king;
        for (int s = 0; s < 64; s++) c.rightOfRook[side][s] = 0;
        for (int wing = 0; wing < 2; wing++) {
            int rook = rookHome[side][wing];
            c.rookHome[side][wing] = (int8_t)rook;
            Bitboard own = ((Bitboard)1 << king) | ((Bitboard)1 << rook);
            c.mustBeEmpty[side][wing] = (rankSpan(king, castlingKingTarget(side, wing)) |
                                         rankSpan(rook, castlingRookTarget(side, wing))) & ~own;
            c.rightOfRook[side][rook] = (int8_t)castlingRightBit(side, wing);
        }
        c.rookMayShield[side] = fileOf(rookHome[side][queenSide]) == 1;
    }
}

void setStandardCastling() {
    static const int kings[2] = {E8, E1};
    static const int rooks[2][2] = {{H8, A8}, {H1, A1}};
    setCastlingLayout(kings, rooks);
}

bool standardCastling() {
    const CastlingLayout& c = position.castling;
    return c.kingHome[White] == E1 && c.kingHome[Black] == E8 && c.rookHome[White][kingSide] == H1 &&
           c.rookHome[White][queenSide] == A1 && c.rookHome[Black][kingSide] == H8 &&
           c.rookHome[Black][queenSide] == A8;
}

int castlingTextTarget(Move m) {
    if (!chess960Rules || !isCastle(m)) return toSquare(m);
    int side = rowOf(fromSquare(m)) == 7 ? White : Black;
    return position.castling.rookHome[side][castlingWing(toSquare(m))];
}
