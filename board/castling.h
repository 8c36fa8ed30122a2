// Where castling starts and ends, for standard chess and Chess960 alike.
// The layout is part of the position record (it comes with every saved
// copy); the standard one makes every castling test the plain e1/a1/h1 one.
#pragma once

#include "board/position.h"

// Chess960 rules for reading positions and writing castling moves: a FEN's
// castling field is read as Shredder-FEN or X-FEN, and castling is written
// and read as the king taking its own rook ("e1h1"). Off: standard chess.
extern bool chess960Rules;

// Wings, the index of CastlingLayout's per-wing fields.
const int kingSide = 0;
const int queenSide = 1;

// The bit of castleFlags that `side` loses for `wing`.
inline int castlingRightBit(int side, int wing) {
    return side ? (wing == kingSide ? whiteKingSideLost : whiteQueenSideLost)
                : (wing == kingSide ? blackKingSideLost : blackQueenSideLost);
}
// The king's target of a castling move, G1/C1 or G8/C8: its wing.
inline int castlingWing(int kingTarget) { return fileOf(kingTarget) == 6 ? kingSide : queenSide; }
inline int castlingKingTarget(int side, int wing) {
    return side ? (wing == kingSide ? G1 : C1) : (wing == kingSide ? G8 : C8);
}
inline int castlingRookTarget(int side, int wing) {
    return side ? (wing == kingSide ? F1 : D1) : (wing == kingSide ? F8 : D8);
}

// Fills position.castling for kings starting on kingHome[side] and castling
// rooks on rookHome[side][wing]; any square of the rank is allowed.
void setCastlingLayout(const int kingHome[2], const int rookHome[2][2]);
// The standard layout: kings on e1/e8, rooks in the corners.
void setStandardCastling();
// True when position.castling is the standard layout.
bool standardCastling();

// The square written as a castling move's target: the rook's start square
// under chess960Rules, the king's target otherwise.
int castlingTextTarget(Move m);
