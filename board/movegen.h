// Pseudo-legal move generation in the engine's fixed order: a full list is
// the captures followed by the quiet moves. Castling is only listed when legal.
#pragma once

#include "board/position.h"

// Appends an entry; a full list (moveListSize) silently keeps its entries.
inline void appendMove(MoveList& list, MoveEntry entry) {
    if (list.count < moveListSize) list.entries[list.count++] = entry;
}

// ply selects the en-passant square that applies (epSquare*[ply]).
void generateCaptures(int ply, int side, MoveList& list);
void generateQuietMoves(int side, MoveList& list);
// The castling moves alone, as generateQuietMoves lists them first.
void generateCastling(int side, MoveList& list);

// The one castling test of the generator and of the picker: `side` may
// castle with its king going to kingTarget (G1/C1 or G8/C8) when the right
// is held, king and rook stand on their start squares (position.castling),
// every square either crosses or lands on is empty but for the two of them,
// and the king neither stands in, passes through nor lands on an attacked
// square, also once the rook has left.
bool canCastle(int side, int kingTarget);
// The layout part of standard castling alone, for the SAN reader: a rook
// of `side` stands in the corner of the king square from's rank toward to,
// with nothing between; rights and attacks are not looked at.
bool castlingPathClear(int side, int from, int to);

// Every legal move of `side` at search ply `ply`, captures first, in the
// generators' order: each pseudo-legal move is tried and kept unless it
// leaves the mover's king attacked.
void generateLegalMoves(int ply, int side, MoveList& list);
