// A walk through the legal tree below the position on the board, for tests
// that compare two ways of computing something in every position of it.
#pragma once

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"

// Makes every legal move at `ply` and below, `depth` plies deep, and calls
// visit(ply + 1, side ^ 1, i) in each position reached (i: the move's place
// among its node's moves). The root itself is not visited. The walk ends at
// once, every move taken back, when visit returns false; then so does this.
template <class Visit>
bool walkLegalTree(int depth, int ply, int side, Visit&& visit) {
    if (depth == 0) return true;
    MoveList& list = position.moveLists[ply];
    list.count = 0;
    generateCaptures(ply, side, list);
    generateQuietMoves(side, list);
    for (int i = 0; i < list.count; i++) {
        MoveEntry entry = list.entries[i];
        makeMove(ply, entry, side);
        bool goOn = inCheck(side) ||
                    (visit(ply + 1, side ^ 1, i) && walkLegalTree(depth - 1, ply + 1, side ^ 1, visit));
        unmakeMove(entry, side);
        if (!goOn) return false;
    }
    return true;
}
