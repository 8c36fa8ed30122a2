// Staged move picker. Remembered moves (hash move, best-line move, killers)
// are offered before anything is generated, after a check that they fit the
// current position; the full list comes last, in generation order.
#include "search/picker.h"

#include "board/attacks.h"
#include "board/movegen.h"
#include "board/tables.h"
#include "search/exchange.h"
#include "search/stats.h"

namespace {

bool isCapture(Move m) { return capturedPiece(m) != 0; }

int captureGain(Move m) { return pieceValue[capturedPiece(m)] - pieceValue[movedPiece(m)]; }

// Offers one remembered entry alone at the front of the list.
bool offerSingle(MoveList& list, MoveEntry entry, int side) {
    if (!isPlayable(entry, side)) return false;
    list.entries[0] = entry;
    list.count = 1;
    list.cursor = 0;
    return true;
}

// A remembered castling is playable only as one the generator would list
// now.
bool castlingPlayable(int from, int to, int side) {
    if (from != position.castling.kingHome[side]) return false;
    if (side ? (to != G1 && to != C1) : (to != G8 && to != C8)) return false;
    return canCastle(side, to);
}

bool pawnStepPlayable(int from, int to, int side) {
    const int8_t* board = position.board;
    int step = side ? -8 : 8;
    if (to - from == step) return board[to] == 0;
    if (to - from == 2 * step) return board[to] == 0 && board[to - step] == 0;
    return false;
}

// Captures stage: the best remaining capture that does not lose material on
// the face of it; the first of equal scores wins.
bool pickCapture(MoveList& list, int searchPly) {
    list.cursor++;
    if (list.cursor < list.count) {
        int best = list.cursor;
        for (int i = list.cursor + 1; i < list.count; i++)
            if (list.entries[i].score > list.entries[best].score) best = i;
        if (list.entries[best].score >= 0) {
            if (best != list.cursor) {
                MoveEntry t = list.entries[best];
                list.entries[best] = list.entries[list.cursor];
                list.entries[list.cursor] = t;
            }
            return true;
        }
    }
    pickStage[searchPly] = StageKillerA;
    return false;
}

// Remaining stage: everything the captures stage did not already offer.
bool pickRemaining(MoveList& list, int searchPly) {
    for (;;) {
        if (list.cursor >= list.count - 1) {
            pickStage[searchPly] = StageDone;
            return false;
        }
        list.cursor++;
        Move m = list.entries[list.cursor].move;
        if (!isCapture(m) || captureGain(m) <= 0) return true;
    }
}

}  // namespace

bool isPlayable(MoveEntry entry, int side) {
    Move m = entry.move;
    int from = fromSquare(m), to = toSquare(m);
    int t = movedPiece(m), c = capturedPiece(m);
    if (t < Pawn || t > King || c > Queen) return false;
    const int8_t* board = position.board;
    if (board[from] != (side ? t : -t)) return false;
    if (isCastle(m) || (t == King && (to - from == 2 || from - to == 2)))
        return t == King && isCastle(m) && castlingPlayable(from, to, side);
    if (t == Pawn) return c == 0 && pawnStepPlayable(from, to, side);
    if (board[to] != (side ? -c : c)) return false;
    return (attackersOf(to, side) & squareMask[from]) != 0;
}

bool nextMove(int searchPly, int side) {
    MoveList& list = position.moveLists[searchPly];
    switch (pickStage[searchPly]) {
    case StageHashMove:
        pickStage[searchPly] = StagePvMove;
        return offerSingle(list, position.hashMoveSlot[searchPly], side);
    case StagePvMove:
        pickStage[searchPly] = StageGenerateCaptures;
        return offerSingle(list, pvRows[1][searchPly - 1], side);
    case StageGenerateCaptures:
        pickStage[searchPly] = StageCaptures;
        list.cursor = -1;
        list.count = 0;
        generateCaptures(searchPly, side, list);
        if (list.count == 0) {
            pickStage[searchPly] = StageKillerA;
            return false;
        }
        for (int i = 0; i < list.count; i++) list.entries[i].score = captureGain(list.entries[i].move);
        return pickCapture(list, searchPly);
    case StageCaptures:
        return pickCapture(list, searchPly);
    case StageKillerA:
    case StageKillerB: {
        // The killers of a node are kept one ply further down (see search()).
        int slot = pickStage[searchPly] == StageKillerA ? 0 : 1;
        pickStage[searchPly] = slot == 0 ? StageKillerB : StageGenerateAll;
        if (searchPly + 1 >= maxSearchPly) return false;
        const KillerSlot& k = position.killerSlots[searchPly + 1].slot[slot];
        return offerSingle(list, MoveEntry{k.move, k.count}, side);
    }
    case StageGenerateAll:
        pickStage[searchPly] = StageRemaining;
        list.count = 0;
        generateCaptures(searchPly, side, list);
        generateQuietMoves(side, list);
        list.cursor = -1;
        if (list.count == 0) {
            pickStage[searchPly] = StageDone;
            return false;
        }
        return pickRemaining(list, searchPly);
    case StageRemaining:
        return pickRemaining(list, searchPly);
    default:
        return false;
    }
}

void exchangeSort(MoveList& list, int first) {
    for (int i = first; i < list.count - 1; i++)
        for (int j = i + 1; j < list.count; j++)
            if (list.entries[i].score < list.entries[j].score) {
                MoveEntry t = list.entries[i];
                list.entries[i] = list.entries[j];
                list.entries[j] = t;
            }
}
