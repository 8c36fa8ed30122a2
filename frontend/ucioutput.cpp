// UCI output: the info lines of the search's events (one line, or with
// MultiPV one block of lines per iteration), the root move under way in a
// long search, the book move, what "go mate" found, and "bestmove" with its
// ponder move.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/position.h"
#include "book/book.h"
#include "frontend/state.h"
#include "frontend/uci.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "search/multipv.h"
#include "search/mateline.h"
#include "search/scores.h"
#include "search/pvline.h"
#include "search/stats.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "search/wdl.h"

namespace {

// A new best move within an iteration, or the root move under way, is
// shown at most this often; the ends of iterations and the fail-high and
// fail-low lines always are.
const uint32_t quietGapMs = 100;
// The root move under way is shown once a search has run this long.
const uint32_t rootMoveAfterMs = 1000;

uint32_t searchStartMs, lastSentMs, lastRootMoveMs;
// The root's phase for the odds of UCI_ShowWDL: the lines are sent from
// inside the search, whose board is not the root's.
double rootPhase;
// The node count when the end of an iteration was shown with an exact
// score: when the search ends on it, the final report would repeat it.
uint32_t shownAtNodes;
Move shownMove;

void noteShown() {
    shownAtNodes = (uint32_t)totalNodes();
    shownMove = pvRows[1][0].move;
}

uint32_t elapsedMs() { return tickMilliseconds() - searchStartMs; }

bool severalLines() { return thinkLimits.multiPv > 1; }

bool sameMove(Move a, Move b) {
    return fromSquare(a) == fromSquare(b) && toSquare(a) == toSquare(b) && promotionPiece(a) == promotionPiece(b);
}

// Long algebraic text with promotion letters: "e2e4 e7e8q".
std::string lineText(const std::vector<Move>& line) {
    std::string text;
    for (Move m : line) {
        char move[8];
        moveText(m, move, true);
        if (!text.empty()) text += ' ';
        text += move;
    }
    return text;
}

// Mates in moves, counted on the line that ends in the mate: positive when
// the engine mates, negative when it is mated.
std::string scoreText(int score, size_t plies) {
    char text[32];
    if (score >= mateBound || score <= -mateBound)
        snprintf(text, sizeof text, "mate %d", mateMoves(score, plies));
    else
        snprintf(text, sizeof text, "cp %d", score);
    return text;
}

// One info line: `multipv` 0 leaves that field out (a single line).
void sendLine(int depth, int multipv, const MoveEntry* row, int last, int score, const char* bound) {
    std::vector<Move> line = shownLine(row, last, score);
    std::string pv = lineText(line);
    uint32_t t = elapsedMs();
    unsigned long long nodes = (uint32_t)totalNodes();
    unsigned long long nps = nodes * 1000 / std::max<uint32_t>(t, 1);
    std::string scored = scoreText(score, line.size()) + bound;
    if (uciSettings.showWdl) {
        Wdl wdl = wdlOf(score, rootPhase);
        scored += " wdl " + std::to_string(wdl.win) + " " + std::to_string(wdl.draw) + " " + std::to_string(wdl.loss);
    }
    std::string which = multipv > 0 ? " multipv " + std::to_string(multipv) : "";
    uciSend("info depth %d seldepth %d%s score %s time %u nodes %llu nps %llu hashfull %d%s%s", depth,
            std::max(0, (int)deepestPly - 1), which.c_str(), scored.c_str(), t, nodes, nps, tableFullness(),
            pv.empty() ? "" : " pv ", pv.c_str());
    lastSentMs = t;
}

// The best line, with `score` (a fail low shows the bound, not the line's).
void sendInfo(int depth, int score, const char* bound) { sendLine(depth, 0, pvRows[1], pvLast[1], score, bound); }

// Every line found so far, best first, each with its own depth; false
// when there was none yet.
bool sendLines() {
    bool sent = false;
    for (int k = 0; k < rootLines.count; k++) {
        const RootLine& line = rootLines.lines[k];
        if (line.depth <= 0) continue;
        sendLine(line.depth, k + 1, line.row, line.last, line.row[0].score, "");
        sent = true;
    }
    return sent;
}

// The root move about to be searched, once the search has run a while.
void sendRootMove(int depth) {
    uint32_t t = elapsedMs();
    if (t < rootMoveAfterMs || t - lastRootMoveMs < quietGapMs) return;
    const MoveList& root = position.moveLists[1];
    if (root.cursor < 0 || root.cursor >= root.count) return;
    char move[8];
    moveText(root.entries[root.cursor].move, move, true);
    uciSend("info depth %d currmove %s currmovenumber %d", depth, move, root.cursor + 1);
    lastRootMoveMs = t;
}

// What "go mate N" found, as the last info line shows it.
void sendMateResult(int wanted) {
    int score = pvRows[1][0].score;
    if (score < mateBound) {
        uciSend("info string no mate in %d found", wanted);
        return;
    }
    int moves = (int)std::max<size_t>(1, (shownLine(pvRows[1], pvLast[1], score).size() + 1) / 2);
    if (moves <= wanted)
        uciSend("info string mate in %d found", moves);
    else
        uciSend("info string mate in %d found, none in %d or fewer", moves, wanted);
}

const char* boundOf(int score) {
    if (score >= root_beta) return " lowerbound";
    if (score <= root_alpha) return " upperbound";
    return "";
}

// The move to play: the best line's first move, which the root list holds.
Move playedMove() {
    const MoveList& root = position.moveLists[1];
    Move best = pvRows[1][0].move;
    for (int i = 0; i < root.count; i++)
        if (sameMove(root.entries[i].move, best)) return root.entries[i].move;
    return root.entries[0].move;
}

void sendBookMove(Move move) {
    char text[8];
    moveText(move, text, true);
    std::string candidates;
    for (int i = 0; i < bookCandidateCount; i++) {
        char m[8];
        moveText(bookCandidates[i].move, m, true);
        candidates += (i ? ", " : "") + std::string(m) + " " + std::to_string(bookCandidates[i].percent) + "%";
    }
    uciSend("info string book move %s (%d%%) among %s", text, pvRows[1][0].score, candidates.c_str());
    logLine("Book move - %s", bookListText());
    logLine("My move: %s", text);
    uciSend("bestmove %s", text);
}

}  // namespace

void uciSend(const char* format, ...) {
    char line[8192];
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(line, sizeof line - 1, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    if (length > (int)sizeof line - 2) length = (int)sizeof line - 2;
    line[length++] = '\n';
    fwrite(line, 1, (size_t)length, stdout);
    fflush(stdout);
}

void beginSearchReport(uint32_t startMs) {
    searchStartMs = startMs;
    lastSentMs = 0;
    lastRootMoveMs = 0;
    shownAtNodes = UINT32_MAX;
    rootPhase = gamePhase();
}

void reportThinkEvent(int event, int depth) {
    if (event == ThinkRootMove) {
        sendRootMove(depth);
        return;
    }
    if (severalLines()) {
        // The lines of one depth come together, when every line has it.
        if (event == ThinkIterationDone && !timeUp && !stopRequested && sendLines()) noteShown();
        return;
    }
    switch (event) {
    case ThinkNewBest: {
        int score = pvRows[1][0].score;
        if (score >= root_beta)
            sendInfo(depth, score, " lowerbound");
        else if (elapsedMs() - lastSentMs >= quietGapMs)
            sendInfo(depth, score, "");
        break;
    }
    case ThinkFailLow:
        sendInfo(depth, root_score, " upperbound");
        break;
    case ThinkIterationDone:
        // An iteration cut short has values of a search that did not finish.
        if (!timeUp && !stopRequested) {
            const char* bound = boundOf(root_score);
            sendInfo(depth, root_score, bound);
            if (!*bound) noteShown();
        }
        break;
    default:
        break;   // a fail high was shown with its new best move
    }
}

void reportBestMove(int result, int side, int legalCount, int mateWanted) {
    if (legalCount == 0) {
        const char* wdl = !uciSettings.showWdl ? "" : inCheck(side) ? " wdl 0 0 1000" : " wdl 0 1000 0";
        uciSend("info depth 0 score %s%s", inCheck(side) ? "mate 0" : "cp 0", wdl);
        logLine("My move: 0000");
        uciSend("bestmove 0000");
        return;
    }
    Move best = playedMove();
    if (result == bookScore) {
        sendBookMove(best);
        return;
    }
    int score = pvRows[1][0].score;
    std::vector<Move> line = shownLine(pvRows[1], pvLast[1], score);
    // What the search ended with, with its final counts, unless the end of
    // its last iteration just said it all. A search stopped before its first
    // line was complete still shows the move it plays.
    // The classic search's row is as long as the iteration that found it;
    // the full search's is its line, of any length, and think() leaves its
    // last completed iteration.
    int depth = std::max(1, fullSearchChosen() ? (int)iterationDepth : (int)pvLast[1]);
    bool shown = (uint32_t)totalNodes() == shownAtNodes && pvRows[1][0].move == shownMove;
    if (!shown && !severalLines())
        sendInfo(depth, score, "");
    else if (!shown && !sendLines())
        sendLine(depth, 1, pvRows[1], pvLast[1], score, "");
    if (mateWanted > 0) sendMateResult(mateWanted);

    char move[8], ponder[8];
    moveText(best, move, true);
    logLine("Move - %d %d %d %d %s", iterationDepth, score, centiseconds() - searchStartCs,
            totalNodes(), lineText(line).c_str());
    logLine("My move: %s", move);
    // The line is legal from the root, so its second move answers the first.
    if (line.size() >= 2 && sameMove(line[0], best)) {
        moveText(line[1], ponder, true);
        uciSend("bestmove %s ponder %s", move, ponder);
    } else {
        uciSend("bestmove %s", move);
    }
}
