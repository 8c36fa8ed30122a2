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

// Every legal move of `side` at search ply `ply`, captures first, in the
// generators' order: each pseudo-legal move is tried and kept unless it
// leaves the mover's king attacked.
void generateLegalMoves(int ply, int side, MoveList& list);
