// The full search's nodes. Each idea here was kept because it won games
// against the same search without it (doc/measurements.md).
#include "search/full/fullsearch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/tables.h"
#include "eval/eval.h"
#include "eval/evalcache.h"
#include "search/draw.h"
#include "search/exchange.h"
#include "search/full/movepick.h"
#include "search/full/see.h"
#include "search/stats.h"
#include "search/stop.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

namespace {

// Margins in centipawns of the evaluation's scale. With the network they
// play best wider than the weights had them: reverse futility by half, the
// others by a quarter (doc/measurements.md).
const int reverseFutilityMargin = 225;  // per ply of depth
const int reverseFutilityDepth = 6;
const int futilityBase = 125, futilityPerPly = 150, futilityDepth = 8;
const int quietExchangeMargin = 31;     // times the square of the reduced depth
const int captureExchangeMargin = 112;  // per ply of depth
const int exchangePruningDepth = 8;
const int nullVerifyDepth = 12;         // and deeper: a null move's cut-off is verified
const int deltaMargin = 188;            // quiescence: a capture that cannot reach alpha
const int quietsRemembered = 64;
const int singularDepth = 8;            // and deeper: the table's move is tested for being the only good one

struct ReductionTable {
    int8_t plies[maxSearchPly + 1][64];
    ReductionTable() {
        for (int d = 0; d <= maxSearchPly; d++)
            for (int m = 0; m < 64; m++)
                plies[d][m] = d == 0 || m == 0 ? 0 : (int8_t)(0.75 + std::log(d) * std::log(m) / 2.25);
    }
};
const ReductionTable reductions;

// Counts the node, and every pollInterval nodes looks at the clock and the
// input, and (the main thread) whether a helper completed its iteration.
void countNode(SearchWorker& w) {
    searchStats.nodeCount = (int32_t)((uint32_t)searchStats.nodeCount + 1);
    if (--w.pollCountdown > 0) return;
    w.pollCountdown = pollInterval;
    pollSearchNow();
    if (w.index == 0 && helperCompletedDepth.load(std::memory_order_relaxed) >= w.rootDepth) w.abandoned = true;
}

int staticScore(SearchWorker& w, int side, int ply) {
    int score;
    if (netEvaluation) {
        // From the parent's sums when it was evaluated, else from whatever
        // position this ply last held: both are a move or so away.
        NetSums& sums = w.netSums[ply];
        const NetSums& parent = w.netSums[ply - 1];
        score = cachedNetEvaluate(w.evalCache, parent.filled ? parent : sums, sums, side);
    } else {
        score = cachedEvaluateFull(w.evalCache);
    }
    return side ? score : -score;
}

bool isMate(int score) { return score >= mateBound || score <= -mateBound; }

// Mates go to the table counted from the node, and come back counted from
// the root.
int scoreToTable(int score, int ply) {
    if (score >= mateBound) return score + ply;
    if (score <= -mateBound) return score - ply;
    return score;
}

int scoreFromTable(int score, int ply) {
    if (score >= mateBound) return score - ply;
    if (score <= -mateBound) return score + ply;
    return score;
}

// The table's score answers the window.
bool answers(const TableEntry& e, int score, int alpha, int beta) {
    return e.bound == BoundExact || (e.bound == BoundLower && score >= beta) || (e.bound == BoundUpper && score <= alpha);
}

bool hasPieces(int side) { return (side ? position.whiteNonPawnCount : position.blackNonPawnCount) > 1; }

void updatePv(SearchWorker& w, int ply, Move m) {
    w.pv[ply][ply] = m;
    int end = std::max(w.pvLength[ply + 1], ply + 1);
    for (int i = ply + 1; i < end; i++) w.pv[ply][i] = w.pv[ply + 1][i];
    w.pvLength[ply] = end;
}

// A move's score against the best so far: a better one becomes the best,
// and above alpha the move and its line are kept and alpha rises. True on a
// cut-off.
bool raisesBest(SearchWorker& w, int ply, bool pvNode, Move m, int score, int beta, int& best, int& alpha,
                Move& bestMove) {
    if (score <= best) return false;
    best = score;
    if (score <= alpha) return false;
    bestMove = m;
    if (pvNode) updatePv(w, ply, m);
    if (score >= beta) return true;
    alpha = score;
    return false;
}

// History entries move toward the bonus's sign, less as they near the limit.
void nudge(int16_t& entry, int bonus) {
    int value = entry + bonus - entry * std::abs(bonus) / historyLimit;
    entry = (int16_t)std::max(-historyLimit, std::min(historyLimit, value));
}

void nudgeQuiet(SearchWorker& w, int ply, int side, Move m, int bonus) {
    int piece = pieceIndex(side, movedPiece(m)), to = toSquare(m);
    nudge(w.butterfly[side][fromSquare(m)][to], bonus);
    for (int back : {1, 2})
        if (w.stack[ply - back].continuation) nudge((*w.stack[ply - back].continuation)[piece][to], bonus);
}

// A quiet move cut off: it becomes a killer and the counter-move to the
// last move, its histories rise and those of the quiet moves tried before
// it fall.
void rewardQuiet(SearchWorker& w, int ply, int side, Move m, int depth, const Move* tried, int triedCount) {
    SearchFrame& frame = w.stack[ply];
    if (frame.killers[0] != m) {
        frame.killers[1] = frame.killers[0];
        frame.killers[0] = m;
    }
    Move previous = w.stack[ply - 1].move;
    if (previous) w.counterMoves[pieceIndex(!side, movedPiece(previous))][toSquare(previous)] = m;
    int bonus = historyBonus(depth);
    nudgeQuiet(w, ply, side, m, bonus);
    for (int i = 0; i < triedCount; i++) nudgeQuiet(w, ply, side, tried[i], -bonus);
}

int quietHistory(const SearchWorker& w, int ply, int side, Move m) {
    int piece = pieceIndex(side, movedPiece(m)), to = toSquare(m);
    int h = w.butterfly[side][fromSquare(m)][to];
    if (w.stack[ply - 1].continuation) h += (*w.stack[ply - 1].continuation)[piece][to];
    return h;
}

// The squares a man other than the king may move to when its side is in
// check: the checker's and those between it and the king, none against two
// checkers. Other moves cannot be legal, so they are not even made.
Bitboard evasionSquares(int side) {
    int king = kingSquare(side);
    Bitboard checkers = attackersOf(king, !side);
    if (!checkers) return ~(Bitboard)0;
    if (checkers & (checkers - 1)) return 0;
    int checker = lowestSquare(checkers);
    int step = position.direction[king][checker];
    if (step)
        for (int s = king + step; s != checker; s += step) checkers |= squareMask[s];
    return checkers;
}

// En passant takes the checker off another square than its target.
bool cannotEvade(Move m, Bitboard evasions) {
    return movedPiece(m) != King && !isEnPassant(m) && !(squareMask[toSquare(m)] & evasions);
}

// Makes m; false (and the move taken back) when it leaves the king attacked.
bool makeLegal(MoveEntry entry, int ply, int side, bool inCheck) {
    makeMove(ply, entry, side);
    if ((inCheck || mayExposeKing(side, entry.move)) && attackedBy(kingSquare(side), !side)) {
        unmakeMove(entry, side);
        return false;
    }
    return true;
}

void enterMove(SearchWorker& w, int ply, int side, Move m, bool givesCheck) {
    SearchFrame& frame = w.stack[ply];
    frame.move = m;
    frame.nullMove = false;
    frame.continuation = &w.continuation[pieceIndex(side, movedPiece(m))][toSquare(m)];
    w.stack[ply + 1].inCheck = givesCheck;
}

// A null move at `ply`: the other side moves twice. True when it holds
// beta (verified by a search without null moves where zugzwang is likely).
bool nullMoveHolds(SearchWorker& w, int beta, int depth, int ply, int side, int eval, bool cutNode, int* score) {
    int reduction = 3 + depth / 3 + std::min((eval - beta) / 200, 3);
    SearchFrame& frame = w.stack[ply];
    frame.move = 0;
    frame.nullMove = true;
    frame.continuation = nullptr;
    w.stack[ply + 1].inCheck = false;
    int savedWhite = position.epSquareWhite[ply + 1], savedBlack = position.epSquareBlack[ply + 1];
    position.epSquareWhite[ply + 1] = -1;
    position.epSquareBlack[ply + 1] = -1;
    int v = -fullSearch(w, -beta, -beta + 1, depth - reduction, ply + 1, !side, !cutNode);
    position.epSquareWhite[ply + 1] = savedWhite;
    position.epSquareBlack[ply + 1] = savedBlack;
    frame.nullMove = false;
    if (v < beta || mustStop(w)) return false;
    if (v >= mateBound) v = beta;
    *score = v;
    // Few pieces left, or deep: zugzwang could fake the cut-off; the side
    // must hold beta searching its own moves too.
    bool fewPieces = (side ? position.whiteNonPawnCount : position.blackNonPawnCount) <= 2;
    if ((depth < nullVerifyDepth && !fewPieces) || w.nullMinPly > 0) return true;
    w.nullMinPly = ply + 3 * (depth - reduction) / 4;
    int verified = fullSearch(w, beta - 1, beta, depth - reduction, ply, side, false);
    w.nullMinPly = 0;
    return verified >= beta;
}

}  // namespace

int lateMoveReduction(int depth, int moveCount) {
    return reductions.plies[std::min(depth, maxSearchPly)][std::min(moveCount, 63)];
}

int historyBonus(int depth) { return std::min(16 * depth * depth + 32 * depth + 16, 1200); }

int fullSearch(SearchWorker& w, int alpha, int beta, int depth, int ply, int side, bool cutNode) {
    if (depth <= 0) return fullQuiesce(w, alpha, beta, ply, side);
    const bool pvNode = beta - alpha > 1;
    countNode(w);
    if (mustStop(w)) return 0;
    w.pvLength[ply] = ply;
    if (ply > deepestPly) deepestPly = ply;
    SearchFrame& frame = w.stack[ply];
    const bool inCheck = frame.inCheck;
    if (ply >= plyLimit) return inCheck ? 0 : staticScore(w, side, ply);
    if (position.fiftyCount > 99 || insufficientMaterial() || repeated(1)) return 0;

    // No mate from here can be shorter than one already found above.
    alpha = std::max(alpha, -mateScore + ply);
    beta = std::min(beta, mateScore - ply - 1);
    if (alpha >= beta) return alpha;

    // A singular-extension test searches this node again without one move:
    // the table, which holds the node's own result, is left alone.
    const Move excluded = frame.excluded;
    TableEntry entry{0, 0, 0, BoundNone};
    bool hit = !excluded && readEntry(side, &entry);
    int tableScore = hit ? scoreFromTable(entry.score, ply) : 0;
    Move tableMove = hit ? entry.move : 0;
    if (!pvNode && hit && entry.depth >= depth && answers(entry, tableScore, alpha, beta)) {
        if (tableMove && tableScore >= beta && !isTactical(tableMove) && rememberedMovePlayable(tableMove, side, ply))
            rewardQuiet(w, ply, side, tableMove, depth, nullptr, 0);
        return tableScore;
    }

    // The static score, corrected by the table's bound where it tells more.
    int eval = noEval;
    bool improving = false;
    if (inCheck) {
        frame.staticEval = noEval;
    } else {
        eval = frame.staticEval = staticScore(w, side, ply);
        if (hit && !isMate(tableScore) &&
            (entry.bound == BoundExact || (entry.bound == BoundLower) == (tableScore > eval)))
            eval = tableScore;
        int before = w.stack[ply - 2].staticEval;
        improving = before != noEval && frame.staticEval > before;
    }
    w.stack[ply + 2].killers[0] = w.stack[ply + 2].killers[1] = 0;

    if (!pvNode && !inCheck && !excluded) {
        // So far above beta that a few plies will not bring it down.
        if (depth <= reverseFutilityDepth && !isMate(beta) &&
            eval - reverseFutilityMargin * (depth - (improving ? 1 : 0)) >= beta)
            return eval;
        int nullScore;
        if (depth >= 3 && eval >= beta && !w.stack[ply - 1].nullMove && ply >= w.nullMinPly && hasPieces(side) &&
            !isMate(beta) && nullMoveHolds(w, beta, depth, ply, side, eval, cutNode, &nullScore))
            return nullScore;
        if (mustStop(w)) return 0;
    }

    // No move from the table to start with: a shallower search is as good
    // a guess, and cheaper.
    if (!tableMove && !excluded && depth >= 4) depth--;

    MovePicker picker;
    startPicker(picker, w, ply, side, tableMove);
    int bestScore = -infinity, moveCount = 0;
    Move bestMove = 0;
    Move quiets[quietsRemembered];
    int quietCount = 0;
    const bool mayPrune = hasPieces(side);
    const Bitboard evasions = inCheck ? evasionSquares(side) : 0;
    const int lateLimit = (3 + depth * depth) / (improving ? 1 : 2);
    // Once late-move pruning or futility would skip every quiet move that
    // neither checks nor promotes, they stay skipped (the counts only grow,
    // alpha only rises): the picker then leaves them out unsorted.
    auto plainQuietsPruned = [&] {
        if (!mayPrune || bestScore <= -mateBound) return false;
        if (moveCount >= lateLimit) return true;
        int reducedDepth = std::max(depth - 1 - lateMoveReduction(depth, moveCount + 1), 0);
        return !inCheck && reducedDepth <= futilityDepth &&
               frame.staticEval + futilityBase + futilityPerPly * reducedDepth <= alpha;
    };
    Move m;
    for (;;) {
        picker.quietChecksOnly = plainQuietsPruned();
        if (!(m = nextPickedMove(picker))) break;
        if (m == excluded || (inCheck && cannotEvade(m, evasions))) continue;
        int extension = 0;
        // The table's move, when nothing else comes near its score, is
        // searched a ply deeper; when even the others beat beta, the node
        // is cut at once.
        if (m == picker.tableMove && depth >= singularDepth && !excluded && entry.bound != BoundUpper &&
            entry.depth >= depth - 3 && !isMate(tableScore)) {
            int singularBeta = tableScore - 2 * depth;
            frame.excluded = m;
            int v = fullSearch(w, singularBeta - 1, singularBeta, (depth - 1) / 2, ply, side, cutNode);
            frame.excluded = 0;
            if (mustStop(w)) return 0;
            if (v < singularBeta) extension = 1;
            else if (singularBeta >= beta) return singularBeta;
        }
        bool tactical = isTactical(m);
        int reduction = lateMoveReduction(depth, moveCount + 1);
        int reducedDepth = std::max(depth - 1 - reduction, 0);
        bool checks = mayGiveCheck(picker.checks, m, side);
        // Shallow pruning, before the move is made; checks are never pruned.
        if (mayPrune && bestScore > -mateBound && !checks) {
            if (!tactical) {
                if (moveCount >= lateLimit) continue;
                if (!inCheck && reducedDepth <= futilityDepth &&
                    frame.staticEval + futilityBase + futilityPerPly * reducedDepth <= alpha)
                    continue;
            }
            if (depth <= exchangePruningDepth &&
                !exchangeAtLeast(m, side, tactical ? -captureExchangeMargin * depth
                                                   : -quietExchangeMargin * reducedDepth * reducedDepth))
                continue;
        }
        // A check that loses the checking man is not worth the extra ply.
        bool losingCheck = checks && !isCastle(m) && !exchangeAtLeast(m, side, 0);
        MoveEntry made{m, 0};
        if (!makeLegal(made, ply, side, inCheck)) continue;
        moveCount++;
        bool givesCheck = isCastle(m) || isEnPassant(m) ? attackedBy(kingSquare(!side), side) != 0 : checks;
        if (depth > 1 || givesCheck) prefetchEntry(!side);

        int newDepth = depth - 1 + std::max(extension, givesCheck && !losingCheck ? 1 : 0);
        enterMove(w, ply, side, m, givesCheck);
        int score = 0;
        bool fullWindow = pvNode && moveCount == 1;
        if (depth >= 3 && moveCount > 1 + (pvNode ? 1 : 0) && (!tactical || picker.stage == PickBadCaptures)) {
            int r = reduction;
            if (pvNode) r--;
            if (cutNode) r++;
            if (!improving) r++;
            if (m == frame.killers[0] || m == frame.killers[1] || m == picker.counter) r--;
            if (givesCheck) r -= 2;
            if (inCheck) r--;
            if (!tactical) r -= quietHistory(w, ply, side, m) / 6000;
            int d = std::max(1, std::min(newDepth, newDepth - r));
            score = -fullSearch(w, -alpha - 1, -alpha, d, ply + 1, !side, true);
            if (score > alpha && d < newDepth) score = -fullSearch(w, -alpha - 1, -alpha, newDepth, ply + 1, !side, !cutNode);
        } else if (!fullWindow) {
            score = -fullSearch(w, -alpha - 1, -alpha, newDepth, ply + 1, !side, !cutNode);
        }
        if (pvNode && (fullWindow || score > alpha))
            score = -fullSearch(w, -beta, -alpha, newDepth, ply + 1, !side, false);
        unmakeMove(made, side);
        if (mustStop(w)) return 0;

        if (raisesBest(w, ply, pvNode, m, score, beta, bestScore, alpha, bestMove)) break;
        if (m != bestMove && !tactical && quietCount < quietsRemembered) quiets[quietCount++] = m;
    }

    if (moveCount == 0) return excluded ? alpha : inCheck ? -mateScore + ply : 0;
    if (bestScore >= beta && !isTactical(bestMove)) rewardQuiet(w, ply, side, bestMove, depth, quiets, quietCount);
    // A cut-off's score leans toward beta: the deeper, the more it is trusted.
    if (bestScore >= beta && !isMate(bestScore) && !isMate(beta)) bestScore = (bestScore * depth + beta) / (depth + 1);
    int bound = bestScore >= beta ? BoundLower : pvNode && bestMove ? BoundExact : BoundUpper;
    if (!excluded) storeEntry(side, depth, bestMove, scoreToTable(bestScore, ply), bound);
    return bestScore;
}

int fullQuiesce(SearchWorker& w, int alpha, int beta, int ply, int side) {
    const bool pvNode = beta - alpha > 1;
    countNode(w);
    if (mustStop(w)) return 0;
    w.pvLength[ply] = ply;
    if (ply > deepestPly) deepestPly = ply;
    const bool inCheck = w.stack[ply].inCheck;
    if (ply >= plyLimit) return inCheck ? 0 : staticScore(w, side, ply);
    // The main search hands its last quiet move to quiescence, and a side in
    // check answers with quiet moves here: either may end the game.
    if (position.fiftyCount > 99 || repeated(1)) return 0;

    // Only a side in check looks in the table: for the captures alone the
    // probe costs more than it saves.
    TableEntry entry{0, 0, 0, BoundNone};
    bool hit = inCheck && readEntry(side, &entry);
    int tableScore = hit ? scoreFromTable(entry.score, ply) : 0;
    if (!pvNode && hit && answers(entry, tableScore, alpha, beta)) return tableScore;

    int best = -mateScore + ply, standing = noEval;
    if (!inCheck) {
        standing = staticScore(w, side, ply);
        if (hit && !isMate(tableScore) &&
            (entry.bound == BoundExact || (entry.bound == BoundLower) == (tableScore > standing)))
            standing = tableScore;
        if (standing >= beta) return standing;
        if (standing > alpha) alpha = standing;
        best = standing;
    }

    MovePicker picker;
    Move tableMove = hit ? entry.move : 0;
    if (inCheck)
        startPicker(picker, w, ply, side, tableMove);
    else
        startCapturePicker(picker, w, ply, side, tableMove);
    int moveCount = 0;
    Move bestMove = 0;
    const Bitboard evasions = inCheck ? evasionSquares(side) : 0;
    Move m;
    while ((m = nextPickedMove(picker)) != 0) {
        if (inCheck && cannotEvade(m, evasions)) continue;
        if (!inCheck) {
            // Captures that cannot reach alpha, or lose material.
            if (!promotionPiece(m) && standing + pieceValue[capturedPiece(m)] + deltaMargin <= alpha) continue;
            if (!exchangeAtLeast(m, side, 0)) continue;
        }
        bool checks = mayGiveCheck(picker.checks, m, side);
        MoveEntry made{m, 0};
        if (!makeLegal(made, ply, side, inCheck)) continue;
        moveCount++;
        bool givesCheck = isCastle(m) || isEnPassant(m) ? attackedBy(kingSquare(!side), side) != 0 : checks;
        enterMove(w, ply, side, m, givesCheck);
        int score = -fullQuiesce(w, -beta, -alpha, ply + 1, !side);
        unmakeMove(made, side);
        if (mustStop(w)) return 0;
        if (raisesBest(w, ply, pvNode, m, score, beta, best, alpha, bestMove)) break;
    }
    if (inCheck && moveCount == 0) return -mateScore + ply;
    if (inCheck) {
        int bound = best >= beta ? BoundLower : pvNode && bestMove ? BoundExact : BoundUpper;
        storeEntry(side, 0, bestMove, scoreToTable(best, ply), bound);
    }
    return best;
}
