// The per-ply search stacks that live outside the position.
#include "search/stats.h"

#include <cstring>

thread_local int32_t pickStage[maxSearchPly];
thread_local MoveEntry pvRows[maxSearchPly][maxSearchPly + 1];
thread_local int32_t pvLast[maxSearchPly];
thread_local int32_t deepestPly;

void extendPvRow(int p) {
    pvRows[p][0] = position.searchLine[p];
    // The copied length comes from whatever node last wrote pvLast[p + 1];
    // keep it inside the row whatever it holds.
    int n = pvLast[p + 1] - p;
    if (n > maxSearchPly) n = maxSearchPly;
    for (int i = 0; i < n; i++) pvRows[p][i + 1] = pvRows[p + 1][i];
    pvLast[p] = pvLast[p + 1];
}

void clearSearchStacks() {
    memset(pickStage, 0, sizeof pickStage);
    memset(pvRows, 0, sizeof pvRows);
    memset(pvLast, 0, sizeof pvLast);
}
