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
