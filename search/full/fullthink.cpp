// The full search at the root. The root list is think()'s: legal moves,
// ordered by the pre-scores; each new best move goes to its front, so that
// the next iteration starts with it. The main thread keeps pvRows[1],
// pvLast[1], root_score and the root window up to date for the printers and
// the front ends' events, exactly as the classic root search does.
#include "search/full/fullthink.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include "board/attacks.h"
#include "board/makemove.h"
#include "platform/clock.h"
#include "search/full/fullsearch.h"
#include "search/full/worker.h"
#include "search/scores.h"
#include "search/stats.h"
#include "search/stop.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

namespace {

// Each search thread's worker, made on its first full search. Its histories
// are, like the table, what the game's searches have learned: they last from
// one search to the next and are forgotten when the table is cleared.
thread_local std::unique_ptr<SearchWorker> threadWorker;

}  // namespace

std::atomic<int> helperCompletedDepth{0};

namespace {

// The deepest iteration a helper completed in the search under way, with
// its line, for the main thread to take when it is deeper than its own.
struct HelperLine {
    std::mutex mutex;
    bool open = false;   // between the main thread's start and end of a search
    int depth = 0;
    int score = 0;
    int last = 0;
    MoveEntry row[maxSearchPly + 1];
};
HelperLine helperLine;

void openHelperLine() {
    std::lock_guard<std::mutex> guard(helperLine.mutex);
    helperLine.open = true;
    helperLine.depth = 0;
}

// A helper's completed iteration d, with its line in pvRows[1]. True when d
// reaches the depth limit: the search has its result.
bool publishHelperLine(int depth, int score) {
    std::lock_guard<std::mutex> guard(helperLine.mutex);
    if (!helperLine.open || depth <= helperLine.depth || pvLast[1] < 1 || !pvRows[1][0].move) return false;
    helperLine.depth = depth;
    helperCompletedDepth.store(depth, std::memory_order_relaxed);
    helperLine.score = score;
    helperLine.last = std::min((int)pvLast[1], maxSearchPly);
    for (int k = 0; k < helperLine.last; k++) helperLine.row[k] = pvRows[1][k];
    helperLine.row[0].score = score;
    return thinkLimits.maxDepth > 0 && depth >= thinkLimits.maxDepth;
}

// Before the main thread's iteration d: when a helper already completed d or
// deeper, the main thread goes on after it, with its best move first and its
// score for the window. Returns the depth to search.
int jumpAfterHelper(int d, int& score) {
    std::lock_guard<std::mutex> guard(helperLine.mutex);
    if (helperLine.depth < d || helperLine.last < 1) return d;
    MoveList& list = position.moveLists[1];
    for (int i = 0; i < list.count; i++) {
        if (list.entries[i].move != helperLine.row[0].move) continue;
        MoveEntry best = list.entries[i];
        for (int j = i; j > 0; j--) list.entries[j] = list.entries[j - 1];
        list.entries[0] = best;
        for (int k = 0; k < helperLine.last; k++) pvRows[1][k] = helperLine.row[k];
        pvLast[1] = helperLine.last;
        score = helperLine.score;
        root_alpha = -infinity;
        root_beta = infinity;
        return helperLine.depth + 1;
    }
    return d;
}

// At the main thread's end: a helper's deeper line replaces its own, as a
// deeper search it is worth more. Returns the depth taken, else 0. Closed
// until the next search, so that a helper still running publishes nothing
// the next search could find.
int takeHelperLine(int completed) {
    std::lock_guard<std::mutex> guard(helperLine.mutex);
    helperLine.open = false;
    helperCompletedDepth.store(0, std::memory_order_relaxed);
    if (helperLine.depth <= completed) return 0;
    for (int k = 0; k < helperLine.last; k++) pvRows[1][k] = helperLine.row[k];
    pvLast[1] = helperLine.last;
    root_score = helperLine.score;
    root_alpha = -infinity;
    root_beta = infinity;
    return helperLine.depth;
}

SearchWorker& workerOfThisThread(int index, int side) {
    if (!threadWorker) {
        threadWorker.reset(new SearchWorker(position));
        clearWorker(*threadWorker);
    }
    SearchWorker& w = *threadWorker;
    uint32_t wanted = tableClearCount();
    if (w.clearedAt != wanted) {
        clearWorker(w);
        w.clearedAt = wanted;
    }
    w.index = index;
    prepareWorker(w, side);
    return w;
}

MoveList& rootList() { return position.moveLists[1]; }

bool isMain(const SearchWorker& w) { return w.index == 0 && isMainSearchThread(); }

// The root move at i becomes the best: its line goes to pvRows[1] and the
// move to the front of the list.
void newBestMove(SearchWorker& w, int i, int score) {
    MoveList& list = rootList();
    MoveEntry best = list.entries[i];
    best.score = score;
    for (int j = i; j > 0; j--) list.entries[j] = list.entries[j - 1];
    list.entries[0] = best;
    list.cursor = 0;
    pvRows[1][0] = best;
    int end = std::max(w.pvLength[2], 2);
    for (int k = 2; k < end; k++) pvRows[1][k - 1] = MoveEntry{w.pv[2][k], 0};
    pvLast[1] = end - 1;
    root_score = score;
}

struct RootResult {
    int score;
    int bestChanges;     // how often another move became the best
    double bestShare;    // of the pass's nodes, the share the best move took
};

// One pass over the root moves inside (alpha, beta).
RootResult rootPass(SearchWorker& w, int depth, int side, int alpha, int beta) {
    MoveList& list = rootList();
    RootResult result = {-infinity, 0, 0};
    Move previousBest = pvRows[1][0].move;
    const uint32_t passStart = (uint32_t)searchStats.nodeCount;
    uint32_t bestNodes = 0;
    for (int i = 0; i < list.count; i++) {
        list.cursor = i;
        if (isMain(w)) {
            if (thinkLimits.onEvent) thinkLimits.onEvent(ThinkRootMove, depth);
            printProgress(list);
        }
        searchStats.nodeCount = (int32_t)((uint32_t)searchStats.nodeCount + 1);
        const uint32_t moveStart = (uint32_t)searchStats.nodeCount;
        MoveEntry entry = list.entries[i];
        makeMove(1, entry, side);
        bool check = attackedBy(kingSquare(!side), side) != 0;
        SearchFrame& frame = w.stack[1];
        frame.move = entry.move;
        frame.nullMove = false;
        frame.continuation = &w.continuation[pieceIndex(side, movedPiece(entry.move))][toSquare(entry.move)];
        w.stack[2].inCheck = check;
        int newDepth = depth - 1 + (check ? 1 : 0);
        int score;
        if (i == 0) {
            score = -fullSearch(w, -beta, -alpha, newDepth, 2, !side, false);
        } else {
            score = -fullSearch(w, -alpha - 1, -alpha, newDepth, 2, !side, true);
            if (score > alpha && score < beta) score = -fullSearch(w, -beta, -alpha, newDepth, 2, !side, false);
        }
        unmakeMove(entry, side);
        // A move cut short has no score; the best so far stands.
        if (mustStop(w)) break;
        if (score > result.score) result.score = score;
        if (score <= alpha) continue;
        bestNodes = (uint32_t)searchStats.nodeCount - moveStart;
        if (entry.move != previousBest) result.bestChanges++;
        previousBest = entry.move;
        newBestMove(w, i, score);
        if (isMain(w)) printBestLine(depth, pvLast[1]);
        if (score >= beta) break;
        alpha = score;
    }
    uint32_t passNodes = (uint32_t)searchStats.nodeCount - passStart;
    result.bestShare = passNodes ? (double)bestNodes / passNodes : 0;
    return result;
}

// One iteration: a window around the last score, widened on the side that
// failed until the score falls inside.
RootResult aspirationSearch(SearchWorker& w, int depth, int side, int last) {
    int delta = aspirationWidth / 2;
    int alpha = -infinity, beta = infinity;
    if (depth >= 4) {
        alpha = std::max(last - delta, -infinity);
        beta = std::min(last + delta, infinity);
    }
    int changes = 0;
    for (;;) {
        root_alpha = alpha;
        root_beta = beta;
        RootResult r = rootPass(w, depth, side, alpha, beta);
        changes += r.bestChanges;
        if (mustStop(w)) return RootResult{r.score, changes, r.bestShare};
        if (r.score <= alpha && alpha > -infinity) {
            beta = (alpha + beta) / 2;
            alpha = std::max(r.score - delta, -infinity);
            root_score = r.score;
            rootList().cursor = 0;
            printRootFailure(depth, false);
        } else if (r.score >= beta && beta < infinity) {
            beta = std::min(r.score + delta, infinity);
            root_score = r.score;
            rootList().cursor = 0;   // the move that failed high leads the list
            printRootFailure(depth, true);
        } else {
            return RootResult{r.score, changes, r.bestShare};
        }
        delta += delta / 2;
    }
}

// The time rule between iterations: spend less of the budget while the
// best move stays and the score holds, more when either moves.
struct TimeRule {
    double instability = 0;   // best-move changes, halved each iteration
    int lastScore = 0;
};

bool enoughTime(TimeRule& rule, int score, int changes, double bestShare, int depth) {
    rule.instability = rule.instability / 2 + changes;
    double unstable = std::min(1.0 + 0.6 * rule.instability, 2.5);
    double falling = 1.0 + (rule.lastScore - score) / 150.0;
    falling = std::max(0.7, std::min(falling, 1.6));
    rule.lastScore = score;
    if (!thinkLimits.useClock || thinkLimits.analysis || depth < 4) return false;
    // A fixed time per move (UCI "go movetime") is spent whole.
    if (thinkLimits.hardLimitCs > 0 && thinkLimits.hardLimitCs <= timeBudget) return false;
    // A best move that took most of the nodes has no rival worth the time.
    double effort = std::max(0.6, std::min(2.0 - 1.5 * bestShare, 1.6));
    // The increment comes back every move: it is spent whole, the rest of
    // the budget in part, so that the clock does not sit on a reserve.
    int increment = std::min(thinkLimits.incrementCs, timeBudget);
    double soft = (0.55 * (timeBudget - increment) + increment) * unstable * falling * effort;
    return centiseconds() - searchStartCs >= soft;
}

}  // namespace

void fullDeepen(int side) {
    SearchWorker& w = workerOfThisThread(0, side);
    TimeRule rule;
    int score = 0, completed = 0;
    openHelperLine();
    for (int d = 1; d < plyLimit; d++) {
        int after = jumpAfterHelper(d, score);
        if (after != d) {
            d = after;
            completed = d - 1;
            root_score = prev_root_score = score;
            if (thinkLimits.onEvent) thinkLimits.onEvent(ThinkIterationDone, completed);
            if (thinkLimits.maxDepth > 0 && completed >= thinkLimits.maxDepth) break;
            if (d >= plyLimit) break;
        }
        iterationDepth = d;
        w.rootDepth = d;
        RootResult r = aspirationSearch(w, d, side, score);
        if (helpersStop.load()) break;   // a helper reached the depth limit
        if (w.abandoned) {   // a helper completed this depth: go on after it
            w.abandoned = false;
            d--;
            continue;
        }
        if (thinkLimits.onEvent) thinkLimits.onEvent(ThinkIterationDone, d);
        if (stopRequested) {
            if (!resumesAfterStop(d)) break;
            continue;   // an xboard status request: the next iteration
        }
        if (timeUp && !thinkLimits.analysis) break;
        score = r.score;
        root_score = score;
        completed = d;
        if (iterationsEnd(d, score)) break;
        if (thinkLimits.maxDepth > 0 && d >= thinkLimits.maxDepth) break;
        if (enoughTime(rule, score, r.bestChanges, r.bestShare, d)) break;
        prev_root_score = score;
    }
    int taken = takeHelperLine(completed);
    if (taken) {
        completed = taken;
        if (thinkLimits.onEvent) thinkLimits.onEvent(ThinkIterationDone, taken);
    }
    iterationDepth = completed + 1;   // think() steps back to the last one completed
}

void fullHelperSearch(int side, int index) {
    SearchWorker& w = workerOfThisThread(index, side);
    // The count it publishes is this search's alone, as the main thread's is.
    searchStats = SearchStats{};
    deepestPly = 0;
    int score = 0;
    for (int d = 1; d < plyLimit && !helpersStop.load(std::memory_order_relaxed); d++) {
        if (d > 1 && helperSkipsDepth(index, d)) continue;
        waitOutStatusRequest();
        iterationDepth = d;
        w.rootDepth = d;
        RootResult r = aspirationSearch(w, d, side, score);
        if (mustStop(w)) break;
        score = r.score;
        if (publishHelperLine(d, score)) helpersStop.store(true);
    }
}
