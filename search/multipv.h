// Several best lines at the root (MultiPV). Each iteration is one pass over
// the root moves that keeps the N best with exact scores: the moves of the
// last iteration's lines first, in the full window, then every other move
// with a null window at the N-th score, searched again in full only when it
// beats it. One pass costs far less than a root search per line, which
// would walk the other moves again for each line at a window the table's
// bounds from the earlier lines do not serve. With one line the root search
// of think.cpp runs as it is and none of this is used.
#pragma once

#include <cstdint>
#include "board/position.h"

// More lines than a position has legal moves (218 at most) are never needed.
const int largestMultiPv = 256;

struct RootLine {
    MoveEntry row[maxSearchPly + 1];   // as pvRows[1]: the line, its score in entry 0
    int32_t last;                      // as pvLast[1]
    int32_t depth;                     // iteration that gave the line; 0: none yet, not shown
};

// The lines of the search under way, best first after each iteration, each
// with an exact score. The root list holds their first moves in the same
// order at its front.
struct RootLines {
    int32_t count;     // lines searched: the wanted number, at most the root moves
    RootLine lines[largestMultiPv];
};
extern RootLines rootLines;

// Before the first iteration, with the root list ordered: `wanted` lines
// (clamped to 1..largestMultiPv and to the root moves).
void startRootLines(int wanted);
// One iteration of depth d. Afterwards the lines are sorted best first,
// pvRows[1] and pvLast[1] hold the first line, root_score its score, and the
// root list the lines' moves at its front. An iteration cut short keeps the
// last values of the lines whose moves it had no time for.
void iterateRootLines(int d, int side);
