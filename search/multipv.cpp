// MultiPV root search: one pass over the root moves per iteration. The
// moves of the last iteration's lines come first and are searched with the
// full window until N lines stand; every other move is first tried with a
// null window at the score of the N-th line and searched in full only when
// it beats it, taking that line's place.
#include "search/multipv.h"

#include <algorithm>
#include <cstring>

#include "search/scores.h"
#include "search/stats.h"
#include "search/stop.h"
#include "search/think.h"
#include "search/timecontrol.h"

RootLines rootLines;

namespace {

MoveList& rootList() { return position.moveLists[1]; }

// The iteration's lines so far, best first.
RootLine found[largestMultiPv];
int foundCount;

// The root move at `i` searched in the window (alpha, beta); the window is
// also the root window the principal-variation nodes below recognise.
int searchRootMove(int i, int d, int side, int alpha, int beta) {
    root_alpha = alpha;
    root_beta = beta;
    return searchRootMove(rootList().entries[i], d, side, alpha, beta, true);
}

// The move just searched enters the lines with score v: its line is
// searchLine[1] followed by the row below it.
void enterLine(int d, int v) {
    extendPvRow(1);
    pvRows[1][0].score = v;
    int at = std::min(foundCount, rootLines.count - 1);
    while (at > 0 && found[at - 1].row[0].score < v) {
        if (at < rootLines.count) found[at] = found[at - 1];
        at--;
    }
    RootLine& line = found[at];
    memcpy(line.row, pvRows[1], sizeof line.row);
    line.last = d;
    line.depth = d;
    if (foundCount < rootLines.count) foundCount++;
    root_score = found[0].row[0].score;   // the clock's extension watches the best line
}

const RootLine* lineOf(Move move, const RootLine* lines, int count) {
    for (int k = 0; k < count; k++)
        if (lines[k].row[0].move == move) return &lines[k];
    return nullptr;
}

bool headsALine(Move move, const RootLine* lines, int count) { return lineOf(move, lines, count) != nullptr; }

// The exact score of the root move at `i`: in a window around the score of
// its line of the last iteration when it had one, else in the full window.
int exactScore(int i, int d, int side) {
    const RootLine* last = lineOf(rootList().entries[i].move, rootLines.lines, rootLines.count);
    if (!last || last->depth <= 0 || d < 2) return searchRootMove(i, d, side, -infinity, infinity);
    int low = last->row[0].score - aspirationWidth, high = last->row[0].score + aspirationWidth;
    int v = searchRootMove(i, d, side, low, high);
    if (searchMustStop()) return v;
    if (v <= low) return searchRootMove(i, d, side, -infinity, low + 1);
    if (v >= high) return searchRootMove(i, d, side, high - 1, infinity);
    return v;
}

// After an iteration cut short: the lines of moves it had no time for keep
// their last values, beside the ones it found.
void keepUnsearched(int searched) {
    const MoveList& list = rootList();
    for (int k = 0; k < rootLines.count; k++) {
        const RootLine& old = rootLines.lines[k];
        if (old.depth <= 0 || headsALine(old.row[0].move, found, foundCount)) continue;
        bool reached = false;
        for (int i = 0; i < searched && !reached; i++) reached = list.entries[i].move == old.row[0].move;
        if (reached) continue;
        int at;
        if (foundCount < rootLines.count)
            at = foundCount++;
        else if (found[rootLines.count - 1].row[0].score < old.row[0].score)
            at = rootLines.count - 1;
        else
            continue;
        found[at] = old;
        for (; at > 0 && found[at - 1].row[0].score < found[at].row[0].score; at--) std::swap(found[at], found[at - 1]);
    }
}

// The root list with the lines' moves at its front, in the lines' order.
void linesToFront() {
    MoveList& list = rootList();
    for (int k = 0; k < rootLines.count; k++) {
        if (rootLines.lines[k].depth <= 0) continue;
        for (int i = k; i < list.count; i++) {
            if (list.entries[i].move != rootLines.lines[k].row[0].move) continue;
            MoveEntry entry = list.entries[i];
            for (int j = i; j > k; j--) list.entries[j] = list.entries[j - 1];
            list.entries[k] = entry;
            list.entries[k].score = rootLines.lines[k].row[0].score;
            break;
        }
    }
}

}  // namespace

void startRootLines(int wanted) {
    const MoveList& list = rootList();
    rootLines.count = std::max(1, std::min({wanted, largestMultiPv, list.count}));
    for (int k = 0; k < rootLines.count; k++) {
        RootLine& line = rootLines.lines[k];
        memset(line.row, 0, sizeof line.row);
        line.row[0] = MoveEntry{list.entries[k].move, 0};
        line.last = 1;
        line.depth = 0;
    }
}

void iterateRootLines(int d, int side) {
    MoveList& list = rootList();
    foundCount = 0;
    int searched = 0;
    for (int i = 0; i < list.count; i++, searched++) {
        pollSearch();
        if (searchMustStop()) break;
        list.cursor = i;
        if (thinkLimits.onEvent) thinkLimits.onEvent(ThinkRootMove, d);
        int v;
        if (foundCount < rootLines.count) {
            v = exactScore(i, d, side);
        } else {
            int bound = found[rootLines.count - 1].row[0].score;
            v = searchRootMove(i, d, side, bound, bound + 1);
            if (searchMustStop()) break;
            if (v <= bound) continue;
            v = searchRootMove(i, d, side, bound, infinity);
        }
        // A search cut short returns no value.
        if (searchMustStop()) break;
        enterLine(d, v);
    }
    if (searched < list.count) keepUnsearched(searched);
    for (int k = 0; k < foundCount; k++) rootLines.lines[k] = found[k];
    // Lines not found again (only when cut short) are not shown.
    for (int k = foundCount; k < rootLines.count; k++) rootLines.lines[k].depth = 0;
    linesToFront();
    memcpy(pvRows[1], rootLines.lines[0].row, sizeof rootLines.lines[0].row);
    pvLast[1] = rootLines.lines[0].last;
    root_score = rootLines.lines[0].row[0].score;
}
