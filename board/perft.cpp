// Perft: every pseudo-legal move is made, kept when the mover's king is not
// attacked afterwards, and counted at the last level.
#include "board/perft.h"

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"

uint64_t perft(int depth, int p, int side) {
    if (depth == 0) return 1;
    MoveList& list = position.moveLists[p];
    list.count = 0;
    generateCaptures(p, side, list);
    generateQuietMoves(side, list);
    uint64_t nodes = 0;
    for (int i = 0; i < list.count; i++) {
        MoveEntry entry = list.entries[i];
        makeMove(p, entry, side);
        if (!inCheck(side)) nodes += depth == 1 ? 1 : perft(depth - 1, p + 1, side ^ 1);
        unmakeMove(entry, side);
    }
    return nodes;
}
