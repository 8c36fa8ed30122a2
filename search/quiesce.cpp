// Quiescence search: captures only, filtered by a material margin against
// alpha and by the exchange count, with the static score as a stand-pat.
#include "search/quiesce.h"

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/eval.h"
#include "search/exchange.h"
#include "search/picker.h"
#include "search/scores.h"
#include "search/stats.h"

namespace {

// Keeps the captures worth searching, scored, at the front of the list.
// Returns false when one of them takes the king.
bool filterCaptures(MoveList& list, int side, int threshold) {
    int kept = 0;
    for (int i = 0; i < list.count; i++) {
        Move m = list.entries[i].move;
        int v = pieceValue[capturedPiece(m)];
        // With alpha 50 and a balance of -300 the threshold is 250: a victim worth less could not
        // bring the material within 100 of alpha.
        if (v < threshold) continue;
        if (capturedPiece(m) == King) return false;
        int gain = v - pieceValue[movedPiece(m)];
        int score;
        // An even trade skips the exchange count only when the material balance plus 100 already
        // reaches alpha.
        if (gain > 0 || (gain == 0 && threshold <= 0)) {
            score = gain;
        } else {
            score = exchangeScore(m, side);
            if (score < 0) continue;
        }
        // kept never passes i, so this overwrites only entries already read.
        list.entries[kept++] = MoveEntry{m, score};
    }
    list.count = kept;
    return true;
}

}  // namespace

int quiesce(int searchPly, int side, int alpha, int beta) {
    const int p = searchPly;
    // The parent negates beta into its own alpha, so the cut line cannot raise its score.
    if (p >= plyLimit) return beta;
    if (p > deepestPly) deepestPly = p;
    searchStats.nodeCount = (int32_t)((uint32_t)searchStats.nodeCount + 1);

    int standing = side ? evaluate() : -evaluate();
    if (standing == 100) standing = 101;
    if (standing > alpha) {
        if (standing >= beta) return standing;
        alpha = standing;
        // Marks row p as empty: at p = 5 this stores 4, and the parent's extendPvRow(4) then
        // copies 4 - 4 = 0 moves.
        pvLast[p] = p - 1;
    }

    MoveList& list = position.moveLists[p];
    list.count = 0;
    generateCaptures(p, side, list);
    int balance = side ? position.whiteMaterial - position.blackMaterial
                       : position.blackMaterial - position.whiteMaterial;
    if (!filterCaptures(list, side, alpha - balance - 100)) return beta;
    if (list.count >= 2) exchangeSort(list, 0);
    list.cursor = -1;

    pickStage[p] = StageCaptures;
    while (nextMove(p, side)) {
        MoveEntry entry = list.entries[list.cursor];
        makeMove(p, entry, side);
        position.searchLine[p] = entry;
        // Captures that leave the mover's own king in check are dropped here, after being taken
        // back.
        if (inCheck(side)) {
            unmakeMove(entry, side);
            continue;
        }
        int score = -quiesce(p + 1, !side, -beta, -alpha);
        unmakeMove(entry, side);
        if (score > alpha) {
            if (score >= beta) return score;
            // Must run before the next sibling's search, which may overwrite row p + 1.
            extendPvRow(p);
            alpha = score;
        }
    }
    // Without a legal capture this is still alpha, so mate and stalemate go unnoticed here.
    return alpha;
}
