// Playing and taking back one move with every derived field kept exact.
#pragma once

#include "board/position.h"

// p is the search ply whose en-passant entry p + 1 the move writes.
void makeMove(int p, MoveEntry entry, int side);
// Takes back the last move made; entry and side as given to makeMove.
void unmakeMove(MoveEntry entry, int side);
// Takes back the last move of the history (position.ply > 0) for the side
// of the man now standing on its target square, and returns that side.
int takeBackLastMove();

// A game move (not a search's): made at search ply 1, which writes the
// en-passant entry of index 2; the next search's root (ply 1) reads index
// 1. Only the move just played can leave an en-passant square: the other
// side's entry is cleared, not copied, since its index 2 may be left over
// from trial moves or from a double step that has been answered (the
// console's "black" and "white" let one side move twice, and a stale square
// would capture a man that is not there).
void playGameMove(MoveEntry entry, int side);
