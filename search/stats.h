// Search statistics (eval/counters.h) and the per-ply search stacks kept
// outside the position.
#pragma once

#include <cstdint>
#include "board/position.h"
#include "eval/counters.h"

// pvRows[p]: best line below ply p, entry 0 = the move of ply p.
// pvLast[p]: search ply of that line's last move.
// Each search thread has its own.
extern thread_local int32_t pickStage[maxSearchPly];
extern thread_local MoveEntry pvRows[maxSearchPly][maxSearchPly + 1];
extern thread_local int32_t pvLast[maxSearchPly];

// The deepest search ply a node of the search under way stood at,
// quiescence included: that node is deepestPly - 1 plies below the root.
extern thread_local int32_t deepestPly;

// Row p becomes searchLine[p] followed by the line of row p + 1.
void extendPvRow(int p);

// Clears the stacks above, as at program start.
void clearSearchStacks();
