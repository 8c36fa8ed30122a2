// Attack and check tests.
#pragma once

#include "board/position.h"

// Type of the first attacker of colour `white` found on square s, in the
// order pawn, knight, bishop, rook, queen, king; 0 when s is not attacked.
int attackedBy(int s, int white);
// attackedBy on the king of `side` by the other side.
int inCheck(int side);

// Whether move m of `side` checks the other king, before it is made: a
// direct check from the target square (the man's square left empty) or a
// line through the square it leaves. Exact but for castling and en
// passant, which count as checks (make them to know).
bool mayGiveCheck(Move m, int side);

// Whether move m of `side` can leave its own king attacked even though the
// side was not in check: a king move, castling, en passant (two men leave
// their squares) or a man leaving a line through its king. Any other move
// can only when the side was in check, so a legality test may skip it.
inline bool mayExposeKing(int side, Move m) {
    return movedPiece(m) == King || isCastle(m) || isEnPassant(m) ||
           position.direction[kingSquare(side)][fromSquare(m)] != 0;
}
