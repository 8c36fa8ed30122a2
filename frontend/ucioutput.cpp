// UCI output: the info lines of the search's events, the book move, and
// "bestmove" with its ponder move.
#include <algorithm>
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
#include "search/pvline.h"
#include "search/stats.h"
#include "search/think.h"
#include "search/timecontrol.h"

namespace {

const int mateBound = 29900;   // root scores from here on are mates
// A new best move within an iteration is shown at most this often; the
// ends of iterations and the fail-high and fail-low lines always are.
const uint32_t quietGapMs = 100;

uint32_t searchStartMs, lastSentMs;
std::string lastSentLine;   // score and line of the last info line

uint32_t elapsedMs() { return tickMilliseconds() - searchStartMs; }

bool sameMove(Move a, Move b) {
    return fromSquare(a) == fromSquare(b) && toSquare(a) == toSquare(b) && promotionPiece(a) == promotionPiece(b);
}

// The first `count` moves of the best line's row.
std::vector<Move> rowMoves(int count) {
    std::vector<Move> line;
    for (int i = 0; i < count; i++) line.push_back(pvRows[1][i].move);
    return line;
}

// The best line as far as it can be played from the root.
std::vector<Move> bestLine() { return rowMoves(playablePrefix(pvRows[1], pvLast[1], sideToMove)); }

// A mate score says a mate was found, not how far away it is: the row of
// the best line holds it. Its moves are played while they are legal: the
// line to the mate when they end in one, else an empty line.
std::vector<Move> lineToMate(int side) {
    bool mated = false;
    int count = playablePrefix(pvRows[1], maxSearchPly + 1, side, &mated);
    return mated ? rowMoves(count) : std::vector<Move>{};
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
    if (score >= mateBound)
        snprintf(text, sizeof text, "mate %d", (int)std::max<size_t>(1, (plies + 1) / 2));
    else if (score <= -mateBound)
        snprintf(text, sizeof text, "mate -%d", (int)std::max<size_t>(1, plies / 2));
    else
        snprintf(text, sizeof text, "cp %d", score);
    return text;
}

// The line to show with a score: for a mate the line to it, when the row
// reaches it.
std::vector<Move> shownLine(int score) {
    if (score >= mateBound || score <= -mateBound) {
        std::vector<Move> line = lineToMate(sideToMove);
        if (!line.empty()) return line;
    }
    return bestLine();
}

void sendInfo(int depth, int score, const char* bound) {
    std::vector<Move> line = shownLine(score);
    std::string pv = lineText(line);
    uint32_t t = elapsedMs();
    unsigned long long nodes = (uint32_t)searchStats.nodeCount;
    unsigned long long nps = nodes * 1000 / std::max<uint32_t>(t, 1);
    std::string scored = scoreText(score, line.size()) + bound;
    uciSend("info depth %d score %s time %u nodes %llu nps %llu%s%s", depth, scored.c_str(), t, nodes, nps,
            pv.empty() ? "" : " pv ", pv.c_str());
    lastSentLine = scored + " " + pv;
    lastSentMs = t;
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
    lastSentLine.clear();
}

void reportThinkEvent(int event, int depth) {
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
        if (!timeUp && !stopRequested) sendInfo(depth, root_score, boundOf(root_score));
        break;
    default:
        break;   // a fail high was shown with its new best move
    }
}

void reportBestMove(int result, int side, int legalCount) {
    if (legalCount == 0) {
        uciSend("info depth 0 score %s", inCheck(side) ? "mate 0" : "cp 0");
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
    std::vector<Move> line = shownLine(score);
    // The line the search ended with, unless the GUI has it already.
    std::string last = scoreText(score, line.size()) + " " + lineText(line);
    if (last != lastSentLine) sendInfo(std::max(1, (int)pvLast[1]), score, "");

    char move[8], ponder[8];
    moveText(best, move, true);
    logLine("Move - %d %d %d %d %s", iterationDepth, score, centiseconds() - searchStartCs,
            searchStats.nodeCount, lineText(line).c_str());
    logLine("My move: %s", move);
    // The line is legal from the root, so its second move answers the first.
    if (line.size() >= 2 && sameMove(line[0], best)) {
        moveText(line[1], ponder, true);
        uciSend("bestmove %s ponder %s", move, ponder);
    } else {
        uciSend("bestmove %s", move);
    }
}
