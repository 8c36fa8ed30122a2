// Root search: legal root moves, the book, iterative deepening inside an
// aspiration window, fail-high and fail-low re-searches, thinking output and
// the reaction to waiting input.
#include "search/think.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "eval/eval.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/log.h"
#include "search/exchange.h"
#include "search/full/fullthink.h"
#include "search/multipv.h"
#include "search/picker.h"
#include "search/pvline.h"
#include "search/pvsearch.h"
#include "search/quiesce.h"
#include "search/stats.h"
#include "search/stop.h"
#include "search/threads.h"
#include "search/timecontrol.h"

thread_local int32_t iterationDepth;
thread_local int32_t root_alpha, root_beta, root_score, prev_root_score;
ThinkLimits thinkLimits = {0, true, true, true, false};

namespace {

int rootSide = White;   // the side of the search under way, whose lines are printed

const int lastIteration = plyLimit;
const int pvTextSize = 6 * (maxSearchPly + 1) + 1;
const int restOfLineSize = 256;

MoveList& rootList() { return position.moveLists[1]; }

int elapsedCs() { return centiseconds() - searchStartCs; }

int bestScore() { return pvRows[1][0].score; }

void noteNodes(int count) {
    searchStats.nodeCount = (int32_t)((uint32_t)searchStats.nodeCount + (uint32_t)count);
}

// Static score after each move, from the mover's side, less the capturer's
// value so that cheap captures come first among equals.
void prescoreRootMoves(int side) {
    MoveList& list = rootList();
    for (int i = 0; i < list.count; i++) {
        MoveEntry& e = list.entries[i];
        makeMove(1, e, side);
        int s = side ? evaluate() : -evaluate();
        if (capturedPiece(e.move)) s -= pieceValue[movedPiece(e.move)];
        e.score = s;
        unmakeMove(e, side);
    }
}

// Text of the root entry at the cursor, a promotion with its letter.
void cursorMoveText(char* text) {
    const MoveList& list = rootList();
    int i = list.cursor;
    if (i < 0) i = 0;
    if (i >= moveListSize) i = moveListSize - 1;
    moveText(list.entries[i].move, text, true);
}

}  // namespace

void printRootFailure(int d, bool high) {
    if (!isMainSearchThread()) return;
    char m[8];
    cursorMoveText(m);
    const MoveList& list = rootList();
    int k = list.cursor + 1, t = elapsedCs(), n = totalNodes();
    if (thinkLimits.onEvent) thinkLimits.onEvent(high ? ThinkFailHigh : ThinkFailLow, d);
    if (!thinkLimits.quiet) {
        if (thinkLimits.xboardOutput && high)
            printf(thinkLimits.analysis ? "%d %d %d %d (%s!\n" : "%d %d %d %d %s!\n", d, root_score, t, n, m);
        else if (thinkLimits.xboardOutput)
            printf("%d %d %d %d %s?\n", d, root_score, t, n, m);
        else if (high)
            printf("\r [%d] (%2d/%d)  n: %8d  %5.2f        ++ %s!\n", d, k, list.count, n, t / 100.0, m);
        else
            printf("\r [%d] (%2d/%d)  n: %8d  %5.2f       --  %s?\n", d, k, list.count, n, t / 100.0, m);
    }
    if (high)
        logLine("[%2d] (%2d/%d) n: %8d  %5.2f        ++ %s!", d, k, list.count, n, t / 100.0, m);
    else
        logLine("[%2d] (%2d/%d) n: %8d  %5.2f        -- %s?", d, k, list.count, n, t / 100.0, m);
}

void printProgress(const MoveList& list) {
    if (thinkLimits.quiet || !isMainSearchThread()) return;
    if (thinkLimits.analysis)
        printf("stat01: %d %d %d %d %d\n", elapsedCs(), totalNodes(), iterationDepth,
               list.count - list.cursor - 1, list.count);
    else if (!thinkLimits.xboardOutput)
        printf("\r [%d] (%2d/%d)", iterationDepth, list.cursor + 1, list.count);
}

namespace {

// An interface may send SIGINT just before a command (xboard does so unless
// told otherwise): input arriving this soon after the signal still decides
// how the search goes on.
bool inputArrivesSoon() {
    const int graceMs = 100, stepMs = 5;
    for (int waited = 0; !inputPending(); waited += stepMs) {
        if (waited >= graceMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
    return true;
}

// Input stopped the search. "." asks for a status line and the search goes
// on; anything else is left for the main loop and ends the search. A stop
// with no input behind it came from SIGINT/SIGTERM alone: whoever sent it
// wants the move now, so nothing is read (the read would block until the
// next input arrives).
bool answerInterruption(int d) {
    if (!inputArrivesSoon()) {
        logLine("Search interrupted by a signal");
        return false;
    }
    int c;
    do {
        c = readInputChar();
    } while (c >= 0 && isspace(c));
    logLine("Interrompu pour: %c", c >= 0 ? c : ' ');
    if (c != '.') {
        if (c >= 0) pushBackInputChar(c);
        logLine("Abort est a true");
        return false;
    }
    char rest[restOfLineSize];
    readInputLine(rest, sizeof rest);
    char text[pvTextSize];
    pvText(pvRows[1], d, rootSide, text);
    printf("%d %d %d %d %s\n", d, bestScore(), elapsedCs(), totalNodes(), text);
    logLine("%d %d %d %d %s", d, bestScore(), elapsedCs(), totalNodes(), text);
    stopRequested = 0;
    return true;
}

void clearTableAndCutoffCounters() {
    searchStats.ttCollisions = 0;
    searchStats.ttHits = 0;
    searchStats.refutationCount = 0;
    searchStats.pvsresearch = 0;
}

// One iteration of depth d, with its second search after a fail high or a
// fail low.
void iterate(int d, int side) {
    MoveList& list = rootList();
    list.cursor = -1;
    if (d < 2) {
        root_alpha = -infinity;
        root_beta = infinity;
    } else {
        root_alpha = prev_root_score - aspirationWidth;
        root_beta = prev_root_score + aspirationWidth;
        if (isMainSearchThread()) logLine("root_alpha = %d, root_beta = %d", root_alpha, root_beta);
    }
    root_score = rootSearch(d, side, root_alpha, root_beta);
    if (root_score >= root_beta) {
        root_alpha = root_beta - 1;
        root_beta = infinity;
        printRootFailure(d, true);
        list.cursor--;   // the second search starts with the move that failed
        root_score = rootSearch(d, side, root_alpha, root_beta);
    } else if (root_score <= root_alpha && !timeUp && !stopRequested) {
        root_alpha = -infinity;
        printRootFailure(d, false);
        list.cursor--;
        root_score = rootSearch(d, side, root_alpha, root_beta);
    }
}

}  // namespace

void clearSearchState() {
    clearSearchStacks();
    memset(position.searchLine, 0, sizeof position.searchLine);
    memset(position.hashMoveSlot, 0, sizeof position.hashMoveSlot);
    memset(position.inCheckAt, 0, sizeof position.inCheckAt);
    memset(position.killerSlots, 0, sizeof position.killerSlots);
    root_alpha = root_beta = root_score = prev_root_score = 0;
    iterationDepth = 0;
    searchStats = SearchStats{};
}

bool fullSearchChosen() { return thinkLimits.profile == FullSearch && thinkLimits.multiPv <= 1; }

bool resumesAfterStop(int d) {
    // A front end that reads the input itself has already answered it.
    return thinkLimits.pollInput && !thinkLimits.onInput && answerInterruption(d);
}

bool iterationsEnd(int d, int score) {
    if (!thinkLimits.analysis) {
        if (score >= mateFound) {
            if (!thinkLimits.quiet) printf("Mate\n");
            return true;
        }
        if (score <= -mateFound) return true;
    }
    const MoveList& list = rootList();
    return d >= 40 ? (score == 0 || list.count == 1) : (list.count == 1 && d > 3);
}

namespace {

// The classic iterations, one root search (or MultiPV pass) per depth.
void deepen(int side) {
    MoveList& list = rootList();
    bool severalLines = thinkLimits.multiPv > 1;
    if (severalLines) startRootLines(thinkLimits.multiPv);
    for (;;) {
        int d = iterationDepth;
        if (severalLines)
            iterateRootLines(d, side);
        else
            iterate(d, side);
        if (thinkLimits.onEvent) thinkLimits.onEvent(ThinkIterationDone, d);

        if (stopRequested && !resumesAfterStop(d)) break;
        if (iterationsEnd(d, root_score)) break;

        // The lines' moves stay at the front in the lines' order.
        exchangeSort(list, severalLines ? rootLines.count : 0);
        prev_root_score = root_score;
        iterationDepth = d + 1;
        if (d + 1 > lastIteration || (timeUp && !thinkLimits.analysis)) break;
        if (thinkLimits.maxDepth > 0 && d >= thinkLimits.maxDepth) break;
    }
}

}  // namespace

int think(int side) {
    clearTableAndCutoffCounters();
    rootSide = side;
    generateLegalMoves(1, side, rootList());
    MoveList& list = rootList();
    if (thinkLimits.filterRootMoves) thinkLimits.filterRootMoves(list);
    // Analysis shows what the search finds; a book move would be all it saw.
    if (thinkLimits.useBook && !thinkLimits.analysis && probeBook(side, list, pvRows[1][0])) return bookScore;

    prescoreRootMoves(side);
    exchangeSort(list, 0);

    searchStartCs = centiseconds();
    iterationDepth = 1;
    computeTimeBudget();
    searchStats.nodeCount = 0;
    searchStats.evalCount = 0;
    deepestPly = 0;
    stopRequested = 0;
    timeextension = 0;
    timeUp = 0;
    // Until a root move raises alpha the move to play is the best pre-scored
    // one: whatever the row held came from an earlier search, maybe of
    // another position.
    pvRows[1][0] = MoveEntry{list.count > 0 ? list.entries[0].move : 0, 0};
    pvLast[1] = 1;
    if (list.count == 0) {   // mate or stalemate: nothing to search
        iterationDepth = 0;
        return inCheck(side) ? -mateScore : 0;
    }
    startHelpers(side, thinkLimits.threads - 1);
    // The one point where the two searches part.
    if (fullSearchChosen())
        fullDeepen(side);
    else
        deepen(side);
    stopHelpers();
    iterationDepth--;
    if (thinkLimits.chooseMove) thinkLimits.chooseMove(side);
    return bestScore();
}

void helperSearch(int side, int index) {
    if (fullSearchChosen()) {
        fullHelperSearch(side, index);
        return;
    }
    clearSearchStacks();
    root_alpha = root_beta = root_score = prev_root_score = 0;
    searchStats = SearchStats{};
    deepestPly = 0;
    MoveList& list = rootList();
    for (int d = 1; d <= lastIteration && !helpersStop.load(std::memory_order_relaxed); d++) {
        if (d > 1 && helperSkipsDepth(index, d)) continue;
        waitOutStatusRequest();
        iterationDepth = d;
        iterate(d, side);
        exchangeSort(list, 0);
        prev_root_score = root_score;
    }
}

int searchRootMove(MoveEntry& entry, int depth, int side, int alpha, int beta, bool fullWindow) {
    noteNodes(1);
    makeMove(1, entry, side);
    position.searchLine[1] = entry;
    bool check = attackedBy(kingSquare(!side), side) != 0;
    position.inCheckAt[2] = check;
    int newDepth = depth - 1 + (check ? 1 : 0);

    auto child = [&](int a, int b) {
        return newDepth > 0 ? search(newDepth, 2, !side, a, b, true) : quiesce(2, !side, a, b);
    };
    int v;
    if (fullWindow) {
        v = -child(-beta, -alpha);
    } else {
        v = -child(-alpha - 1, -alpha);
        if (v > alpha && v < beta) v = -child(-beta, -alpha);
    }
    entry.score = v;
    position.searchLine[1].score = v;
    unmakeMove(entry, side);
    return v;
}

int rootSearch(int depth, int side, int alpha, int beta) {
    pollSearch();
    MoveList& list = rootList();
    list.cursor++;
    if (list.count == 0 || list.cursor >= list.count) return alpha;

    for (;;) {
        if (isMainSearchThread() && thinkLimits.onEvent) thinkLimits.onEvent(ThinkRootMove, iterationDepth);
        printProgress(list);
        int v = searchRootMove(list.entries[list.cursor], depth, side, alpha, beta, list.cursor == 0);

        if (!(timeUp && !thinkLimits.analysis)) {
            if (v > alpha) {
                extendPvRow(1);
                pvLast[1] = iterationDepth;
                pvRows[1][0].score = v;
                printBestLine(iterationDepth, pvTextLength(iterationDepth));
                if (v >= beta) return v;
                alpha = v;
            } else if (list.cursor == 0) {
                return alpha;
            }
        }
        list.cursor++;
        if (list.cursor >= list.count) return alpha;
    }
}

void printBestLine(int depth, int length) {
    if (!isMainSearchThread()) return;
    if (thinkLimits.onEvent) thinkLimits.onEvent(ThinkNewBest, depth);
    if (thinkLimits.quiet || (thinkLimits.xboardOutput && !thinkLimits.post)) return;

    const MoveList& list = rootList();
    char text[pvTextSize];
    playableLineText(pvRows[1], length, rootSide, text, pvTextSize);
    int t = elapsedCs(), score = bestScore();
    float pawns = (float)score / 100.0f;
    int32_t nodes = totalNodes();
    if (!thinkLimits.xboardOutput) {
        printf("\r [%d] (%2d/%d)  n: %8d %5.2f   % 7.2f %s\n", depth, list.cursor + 1, list.count,
               nodes, t / 100.0, pawns, text);
        return;
    }
    printf(thinkLimits.analysis ? "%d %d %d %d (%s\n" : "%d %d %d %d %s\n", depth, score, t, nodes, text);
    logLine("[%2d] (%2d/%d) n: %8d  %5.2f   % 7.2f %s", depth, list.cursor + 1, list.count, nodes, t / 100.0,
            pawns, text);
}

int pvTextLength(int depth) {
    if (depth < 0 || depth >= maxSearchPly) return 0;
    return pvLast[depth] > maxSearchPly + 1 ? maxSearchPly + 1 : pvLast[depth];
}

void pvText(const MoveEntry* row, int depth, int side, char* text) {
    *text = 0;
    playableLineText(row, pvTextLength(depth), side, text, pvTextSize);
}
