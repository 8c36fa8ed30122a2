// MultiPV root search: the lines one after the other, each over the root
// moves that no earlier line took, with the aspiration window and the one
// second search of the plain root search.
#include "search/multipv.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "search/stats.h"
#include "search/think.h"
#include "search/timecontrol.h"

RootLines rootLines;

namespace {

const int infinity = 32767;
const int aspiration = 40;
// Marks the best line's score before a line's search: still there after
// it, no root move raised alpha.
const int32_t noScore = INT32_MIN;

MoveList& rootList() { return position.moveLists[1]; }

void loadRow(const RootLine& line) {
    memcpy(pvRows[1], line.row, sizeof line.row);
    pvLast[1] = line.last;
}

void saveRow(RootLine& line) {
    memcpy(line.row, pvRows[1], sizeof line.row);
    line.last = pvLast[1];
}

// Root search of line k over the root list from entry k on; returns
// rootSearch's value, the window in root_alpha and root_beta.
int searchLine(int k, int d, int side, int previous) {
    MoveList& list = rootList();
    list.cursor = k - 1;
    root_alpha = d < 2 ? -infinity : previous - aspiration;
    root_beta = d < 2 ? infinity : previous + aspiration;
    int v = rootSearch(d, side, root_alpha, root_beta);
    if (k == 0) root_score = v;   // the clock's extension watches the best line
    if (v >= root_beta) {
        // Again from the move that failed high.
        root_alpha = root_beta - 1;
        root_beta = infinity;
        list.cursor--;
        v = rootSearch(d, side, root_alpha, root_beta);
    } else if (v <= root_alpha && !timeUp && !stopRequested) {
        root_alpha = -infinity;
        list.cursor = k - 1;
        v = rootSearch(d, side, root_alpha, root_beta);
    }
    if (k == 0) root_score = v;
    return v;
}

// Brings the root entry holding `move` from index k on to index k, the
// entries between moving one place down; false when none from k on holds it.
bool bringToFront(int k, Move move) {
    MoveList& list = rootList();
    for (int i = k; i < list.count; i++) {
        if (list.entries[i].move != move) continue;
        MoveEntry found = list.entries[i];
        for (int j = i; j > k; j--) list.entries[j] = list.entries[j - 1];
        list.entries[k] = found;
        return true;
    }
    return false;
}

void searchOneLine(int k, int d, int side) {
    RootLine& line = rootLines.lines[k];
    rootLines.current = k;
    loadRow(line);
    int32_t previous = line.row[0].score;
    pvRows[1][0].score = noScore;
    int v = searchLine(k, d, side, previous);
    if (pvRows[1][0].score != noScore) {
        saveRow(line);
        line.depth = d;
        int score = line.row[0].score;
        line.bound = score >= root_beta ? LineLower : v <= root_alpha ? LineUpper : LineExact;
    }
    // A line whose search was cut before it found anything keeps its last
    // iteration's move, unless an earlier line has taken that move since.
    if (!bringToFront(k, line.row[0].move)) line.depth = 0;
    rootList().entries[k].score = line.row[0].score;
}

// Shown lines first, then by score; equal ones keep their order.
bool before(const RootLine& a, const RootLine& b) {
    if ((a.depth > 0) != (b.depth > 0)) return a.depth > 0;
    return a.row[0].score > b.row[0].score;
}

void sortLines() {
    MoveList& list = rootList();
    for (int i = 1; i < rootLines.count; i++)
        for (int j = i; j > 0 && before(rootLines.lines[j], rootLines.lines[j - 1]); j--) {
            std::swap(rootLines.lines[j], rootLines.lines[j - 1]);
            std::swap(list.entries[j], list.entries[j - 1]);
        }
}

}  // namespace

void startRootLines(int wanted) {
    const MoveList& list = rootList();
    rootLines.count = std::max(1, std::min({wanted, largestMultiPv, list.count}));
    rootLines.current = 0;
    for (int k = 0; k < rootLines.count; k++) {
        RootLine& line = rootLines.lines[k];
        memset(line.row, 0, sizeof line.row);
        line.row[0] = MoveEntry{list.entries[k].move, 0};
        line.last = 1;
        line.depth = 0;
        line.bound = LineExact;
    }
}

void iterateRootLines(int d, int side) {
    for (int k = 0; k < rootLines.count; k++) searchOneLine(k, d, side);
    sortLines();
    loadRow(rootLines.lines[0]);
    root_score = rootLines.lines[0].row[0].score;
}
