// Principal variation search below the root: table probe, null move, check
// and pawn-push extensions, one reduction before the leaves, draw tests and
// killer bookkeeping.
#include "search/pvsearch.h"

#include "board/attacks.h"
#include "board/makemove.h"
#include "eval/eval.h"
#include "search/draw.h"
#include "search/picker.h"
#include "search/quiesce.h"
#include "search/scores.h"
#include "search/stats.h"
#include "search/stop.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

namespace {

const int illegalScore = -infinity;
const int nullReduction = 3;
const int futilityMargin = 50;

// Below a node at ply p, a move that refuted the line recorded killerSlots[p]
// and the picker at p reads killerSlots[p + 1].
void recordKiller(int p) {
    KillerRecord& k = position.killerSlots[p];
    switch (pickStage[p]) {
    case StageRemaining: {
        int slot = k.slot[0].count > k.slot[1].count ? 1 : 0;
        k.slot[slot].move = position.searchLine[p - 1].move;
        k.slot[slot].count = 0;
        break;
    }
    case StageKillerB: k.slot[0].count++; break;      // killer A just cut
    case StageGenerateAll: k.slot[1].count++; break;  // killer B just cut
    default: break;
    }
}

// A principal-variation node searches with the root's own window.
bool onRootWindow(int p, int best, int beta) {
    if (p & 1) return best == root_alpha && beta == root_beta;
    return best == -root_beta && beta == -root_alpha;
}

int child(int newDepth, int p, int side, int alpha, int beta) {
    if (newDepth > 0) return search(newDepth, p + 1, !side, alpha, beta, true);
    return quiesce(p + 1, !side, alpha, beta);
}

int extension(int depth, int p, int side, Move m, int best) {
    int ext = 0;
    bool check = attackedBy(kingSquare(!side), side) != 0;
    position.inCheckAt[p + 1] = check;
    if (check) ext = 1;
    if (movedPiece(m) == Pawn && toSquare(m) >= 8 && toSquare(m) < 16) ext = 1;
    if (depth == 2 && !position.inCheckAt[p] && ext == 0) {
        int e = side ? evaluate() : -evaluate();
        if (e + futilityMargin < best) ext = -1;
    }
    return ext;
}

}  // namespace

int search(int depth, int searchPly, int side, int alpha, int beta, bool nullAllowed) {
    const int p = searchPly;
    if (p >= plyLimit) return beta;
    if (p > deepestPly) deepestPly = p;
    uint32_t n = (uint32_t)searchStats.nodeCount + 1;
    searchStats.nodeCount = (int32_t)n;
    if (searchMustStop()) return beta;
    pollSearch();

    if (isDraw()) return 0;

    int tableScore;
    ProbeResult probed = probe(side, depth, alpha, beta, p, &tableScore);
    if (probed == ProbeScore) return tableScore;

    int ownMen = side ? position.whiteTotalCount : position.blackTotalCount;
    if (nullAllowed && probed == ProbeMiss && !position.inCheckAt[p] && ownMen > 5 &&
        depth > nullReduction && beta == alpha + 1) {
        int savedWhite = position.epSquareWhite[p + 1], savedBlack = position.epSquareBlack[p + 1];
        position.epSquareWhite[p + 1] = -1;
        position.epSquareBlack[p + 1] = -1;
        int v = -search(depth - nullReduction, p + 1, !side, -beta, -beta + 1, false);
        position.epSquareWhite[p + 1] = savedWhite;
        position.epSquareBlack[p + 1] = savedBlack;
        if (v >= beta) {
            storeCutoff(side, depth, v);
            return v;
        }
    }

    int best = alpha, legal = 0;
    MoveList& list = position.moveLists[p];
    pickStage[p] = StageHashMove;
    while (pickStage[p] != StageDone) {
        if (!nextMove(p, side)) continue;
        MoveEntry& entry = list.entries[list.cursor];
        makeMove(p, entry, side);
        position.searchLine[p] = entry;
        // inCheckAt[p] is set by the move leading here; after a null move it
        // may still say check from a sibling, which only costs a test.
        bool mayBeIllegal = position.inCheckAt[p] || mayExposeKing(side, entry.move);
        if (mayBeIllegal && attackedBy(kingSquare(side), !side)) {
            entry.score = illegalScore;
            unmakeMove(entry, side);
            continue;
        }
        legal++;
        int newDepth = depth - 1 + extension(depth, p, side, entry.move, best);

        int score;
        if (onRootWindow(p, best, beta)) {
            score = -child(newDepth, p, side, -beta, -best);
        } else {
            score = -child(newDepth, p, side, -best - 1, -best);
            if (score > best && score < beta) {
                searchStats.pvsresearch++;
                score = -child(newDepth, p, side, -beta, -best);
            }
        }
        entry.score = score;
        unmakeMove(entry, side);

        if (score <= best) continue;
        if (score >= beta) {
            storeCutoff(side, depth, score);
            searchStats.refutationCount++;
            recordKiller(p);
            return score;
        }
        extendPvRow(p);
        best = score;
    }

    if (legal == 0) {
        // No move: the line ends here, whatever the rows above left behind.
        pvLast[p] = p - 1;
        if (!attackedBy(kingSquare(side), !side)) return 0;
        best = -mateScore;
    }
    storeResult(side, depth, best, alpha, pvRows[p][0].move);
    return best;
}
