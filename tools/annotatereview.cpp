// The review of one game: every position searched once, every move judged
// by the expected score its side gave away.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "search/mateline.h"
#include "search/scores.h"
#include "search/stats.h"
#include "search/threads.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "search/wdl.h"
#include "tools/annotate.h"
#include "tools/tool.h"

namespace {

// Scores beyond this count as this much in the centipawn loss: a won
// position thrown from +15 to +11 should not weigh like a lost game.
const int cpLossCap = 1000;
// A better line is shown this long at most.
const int shownPlies = 10;

// A line of moves in SAN, each written in the position before it.
std::vector<std::string> sanLine(const std::vector<Move>& line, int side) {
    std::vector<std::string> san;
    std::vector<MoveEntry> made;
    for (Move move : line) {
        int ply = (int)made.size() + 1;
        san.push_back(sanText(move, ply, side));
        made.push_back({move, 0});
        makeMove(ply, made.back(), side);
        side ^= 1;
    }
    while (!made.empty()) {
        side ^= 1;
        unmakeMove(made.back(), side);
        made.pop_back();
    }
    return san;
}

// Searches the position set up (sideToMove to move) within the limits.
void searchPosition(const ReviewLimits& limits, PositionReview& p) {
    clearSearchState();
    newSearchAge();
    thinkLimits = ThinkLimits{limits.depth, false, false, limits.ms > 0, true};
    thinkLimits.budgetCs = thinkLimits.hardLimitCs = limits.ms > 0 ? std::max(1, limits.ms / 10) : 0;
    thinkLimits.threads = searchThreadCount();
    thinkLimits.profile = toolProfile;
    int score = think(sideToMove);
    p.best = pvRows[1][0].move;
    // No game clock runs here: a mate's exact line is worth the time it takes.
    thinkLimits.useClock = false;
    p.line = shownLine(pvRows[1], pvLast[1], score);
    if (p.line.empty() || p.line[0] != p.best) p.line = {p.best};
    if (score >= mateBound || score <= -mateBound) p.mate = mateMoves(score, p.line.size());
    if ((int)p.line.size() > shownPlies && !p.mate) p.line.resize(shownPlies);
    p.lineSan = sanLine(p.line, sideToMove);
    int sign = sideToMove == White ? 1 : -1;
    p.whiteScore = sign * score;
    p.mate *= sign;
    double expected = expectedScore(score, gamePhase());
    p.whiteExpected = sideToMove == White ? expected : 1 - expected;
}

// Checkmate or stalemate: the result is known without a search.
bool scoreTerminal(PositionReview& p) {
    static MoveList list;
    list.count = 0;
    generateLegalMoves(1, sideToMove, list);
    if (list.count) return false;
    p.terminal = true;
    bool mated = inCheck(sideToMove);
    p.whiteScore = !mated ? 0 : sideToMove == White ? -mateScore : mateScore;
    p.whiteExpected = !mated ? 0.5 : sideToMove == White ? 0 : 1;
    return true;
}

int cappedScore(const PositionReview& p, int side) {
    int score = std::max(-cpLossCap, std::min(cpLossCap, p.whiteScore));
    return side == White ? score : -score;
}

void judgeMove(const PositionReview& before, const PositionReview& after, int side, MoveReview& m) {
    double expectedBefore = side == White ? before.whiteExpected : 1 - before.whiteExpected;
    double expectedAfter = side == White ? after.whiteExpected : 1 - after.whiteExpected;
    // The engine's own move gives nothing away: a deeper look one move on
    // is no fault of the player's.
    bool engineMove = m.move == before.best;
    m.loss = engineMove ? 0 : std::max(0.0, expectedBefore - expectedAfter);
    m.cpLoss = engineMove ? 0 : std::max(0, cappedScore(before, side) - cappedScore(after, side));
    m.mark = NoMark;
    for (int k = Blunder; k > NoMark; k--)
        if (m.loss >= markThresholds[k]) {
            m.mark = (Mark)k;
            break;
        }
}

void summarise(GameReview& review) {
    int side = review.firstSide;
    for (const MoveReview& m : review.moves) {
        SideSummary& s = review.sides[side];
        s.moves++;
        s.cpLoss += m.cpLoss;
        s.accuracySum += moveAccuracy(m.loss);
        s.marks[m.mark]++;
        side ^= 1;
    }
}

// The start of the game: its FEN tag, else the start position.
bool setUpStart(const PgnGame& game, GameReview& review, std::string& reason) {
    const char* fen = nullptr;
    for (const PgnTag& tag : game.tags)
        if (tag.name == "FEN") fen = tag.value.c_str();
    toolSetup(nullptr);
    if (fen) {
        char error[128];
        if (!loadFen(fen, error)) {
            reason = std::string("bad FEN tag: ") + error;
            return false;
        }
        // The move number of the FEN, its last field.
        const char* last = strrchr(fen, ' ');
        int number = last ? atoi(last + 1) : 1;
        review.firstMoveNumber = std::max(1, number);
    }
    review.firstSide = sideToMove;
    return true;
}

}  // namespace

volatile sig_atomic_t reviewInterrupted = 0;

double moveAccuracy(double loss) {
    // The exponential decay of the accuracy with the loss in percent that
    // online review sites use: 100 for no loss, about 65 for 10%, 0 beyond 80%.
    double accuracy = 103.1668 * std::exp(-0.04354 * loss * 100) - 3.1669;
    return std::max(0.0, std::min(100.0, accuracy));
}

bool reviewGame(const PgnGame& game, const ReviewLimits& limits, GameReview& review, std::string& reason,
                int& faultLine, void (*progress)(int done, int total)) {
    review = GameReview();
    reason.clear();
    faultLine = game.line;
    if (!setUpStart(game, review, reason)) return false;
    // Every move is read and played first, so that a fault is found before
    // any time goes into searching.
    std::vector<MoveEntry> played;
    std::vector<std::string> sans;
    int side = sideToMove;
    for (size_t i = 0; i < game.moves.size(); i++) {
        MoveEntry entry;
        if (position.ply + 1 >= maxGamePly) {
            reason = "game longer than " + std::to_string(maxGamePly - 1) + " plies";
            faultLine = game.moveLines[i];
            return false;
        }
        if (!readSanMove(game.moves[i].c_str(), 1, side, &entry)) {
            reason = "illegal move \"" + game.moves[i] + "\"";
            faultLine = game.moveLines[i];
            return false;
        }
        sans.push_back(sanText(entry.move, 1, side));
        playGameMove(entry, side);
        played.push_back(entry);
        sideToMove = side ^= 1;
    }
    std::string unused;
    setUpStart(game, review, unused);
    clearTable();
    side = sideToMove;
    int total = (int)played.size() + 1;
    for (size_t i = 0; i <= played.size(); i++) {
        PositionReview p;
        if (reviewInterrupted) return false;
        if (!scoreTerminal(p)) searchPosition(limits, p);
        if (reviewInterrupted) return false;   // the game is not finished
        review.positions.push_back(p);
        if (progress) progress((int)i + 1, total);
        if (i == played.size()) break;
        playGameMove(played[i], side);
        sideToMove = side ^= 1;
    }
    side = review.firstSide;
    for (size_t i = 0; i < played.size(); i++) {
        MoveReview m;
        m.move = played[i].move;
        m.san = sans[i];
        judgeMove(review.positions[i], review.positions[i + 1], side, m);
        review.moves.push_back(m);
        side ^= 1;
    }
    summarise(review);
    return true;
}
