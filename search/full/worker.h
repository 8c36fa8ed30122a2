// What one thread of the full search owns: its histories, killers and
// counter-moves, its per-ply stack and move lists, and its best lines. A
// worker is passed down every call of the full search.
//
// The worker and the board meet through the thread: the board code works on
// `position`, which is thread-local, and a worker only ever runs on the
// thread whose `position` it searches (the main thread on the game's
// position, each helper on the copy the pool gave it). `pos` names that
// record, so that the search reads the board through the worker.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/position.h"
#include "eval/evalcache.h"
#include "search/scores.h"
#include "search/stop.h"

// A man by side and type as one index, 0..11.
inline int pieceIndex(int side, int type) { return side * 6 + type - 1; }

const int historyLimit = 16384;   // every history entry stays within ±this

typedef int16_t PieceToHistory[12][64];   // by the man moved and its target

// One ply of the search under way.
struct SearchFrame {
    Move move;            // the move made at this ply (0: a null move or none yet)
    int staticEval;       // from the mover's side; noEval when in check
    Move killers[2];
    bool inCheck;
    bool nullMove;        // this ply's move was a null move
    Move excluded;        // the move a singular-extension test leaves out here (0: none)
    PieceToHistory* continuation;   // the continuation history after this ply's move
};

// The static score of a side in check, which has none.
const int noEval = -infinity - 1;

struct SearchWorker {
    int index;            // 0: the main thread, else the helper's number
    Position& pos;        // the thread's own position (see above)
    int rootSide;
    int rootDepth;
    int completedDepth;
    int nullMinPly;       // null moves are not tried below this ply (a verification runs)
    int16_t butterfly[2][64][64];                 // by side, from, to
    PieceToHistory continuation[12][64];          // by the previous man and target
    Move counterMoves[12][64];                    // the reply to the man moved to a square
    SearchFrame stackArea[maxSearchPly + 4];
    SearchFrame* stack;                           // stack[ply], ply from -2 on
    MoveList lists[maxSearchPly];
    Move pv[maxSearchPly + 1][maxSearchPly + 1];  // pv[ply]: the best line from ply on
    int pvLength[maxSearchPly + 1];
    EvalCache evalCache;  // emptied before each search: the weights may have changed
    NetSums netSums[maxSearchPly + 1];            // the network's sums last made at each ply

    uint32_t clearedAt;   // the table clear (tableClearCount) this worker last followed
    int pollCountdown;    // nodes until the next look at the clock and the input
    bool abandoned;       // the main thread leaves its iteration: a helper completed it

    explicit SearchWorker(Position& thePosition) : index(0), pos(thePosition), clearedAt(0) {}
};

// A helper's deepest completed iteration in the search under way (0: none):
// the main thread gives up an iteration a helper has completed.
extern std::atomic<int> helperCompletedDepth;

// The search under way must end, or this worker's iteration is given up.
inline bool mustStop(const SearchWorker& w) { return w.abandoned || searchMustStop(); }

// Nodes between two looks at the clock, the node limit and the input.
const int pollInterval = 256;

// Forgets the histories, killers and counter-moves (a new game).
void clearWorker(SearchWorker& w);
// Before each search: the stack and lines, keeping what the histories learnt.
void prepareWorker(SearchWorker& w, int rootSide);
