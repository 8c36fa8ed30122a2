// Clearing a worker for a new game and for each search.
#include "search/full/worker.h"

#include <cstring>

void clearWorker(SearchWorker& w) {
    memset(w.butterfly, 0, sizeof w.butterfly);
    memset(w.continuation, 0, sizeof w.continuation);
    memset(w.counterMoves, 0, sizeof w.counterMoves);
    // Zeroing the frames is what forgets the killers; prepareWorker leaves them alone.
    memset(w.stackArea, 0, sizeof w.stackArea);
}

void prepareWorker(SearchWorker& w, int rootSide) {
    w.rootSide = rootSide;
    w.rootDepth = 0;
    w.completedDepth = 0;
    w.nullMinPly = 0;
    w.pollCountdown = pollInterval;
    w.abandoned = false;
    w.stack = w.stackArea + 2;
    for (SearchFrame& frame : w.stackArea) {
        frame.move = 0;
        frame.staticEval = noEval;
        frame.inCheck = false;
        frame.nullMove = false;
        frame.excluded = 0;
        frame.continuation = nullptr;
    }
    for (int& length : w.pvLength) length = 0;
    for (NetSums& sums : w.netSums) sums.filled = false;
    clearEvalCache(w.evalCache);
}
