// Several best lines at the root (MultiPV). Each iteration searches line 1
// over every root move, then line 2 over the moves that do not head line 1,
// and so on: each line is a plain root search of its own, in an aspiration
// window around its own previous score, so the transposition table filled by
// the earlier lines makes the later ones cheap. With one line the root search
// of think.cpp runs as it is and none of this is used.
#pragma once

#include <cstdint>
#include "board/position.h"

// More lines than a position has legal moves (218 at most) are never needed.
const int largestMultiPv = 256;

enum LineBound { LineExact, LineLower, LineUpper };

struct RootLine {
    MoveEntry row[maxSearchPly + 1];   // as pvRows[1]: the line, its score in entry 0
    int32_t last;                      // as pvLast[1]
    int32_t depth;                     // iteration that gave the line; 0: none yet, not shown
    int32_t bound;                     // a LineBound: the score only bounds the true one
};

// The lines of the search under way, best first after each iteration. The
// root list holds their first moves in the same order at its front.
struct RootLines {
    int32_t count;     // lines searched: the wanted number, at most the root moves
    int32_t current;   // index of the line whose search is under way
    RootLine lines[largestMultiPv];
};
extern RootLines rootLines;

// Before the first iteration, with the root list ordered: `wanted` lines
// (clamped to 1..largestMultiPv and to the root moves).
void startRootLines(int wanted);
// One iteration of depth d for every line, in turn. Afterwards the lines are
// sorted best first, pvRows[1] and pvLast[1] hold the first line, root_score
// its score, and the root list the lines' moves at its front.
void iterateRootLines(int d, int side);
