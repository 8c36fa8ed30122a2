// Staged picking for the full search: remembered moves are offered before
// anything is generated, generated moves are scored once and taken best
// first by selection, so that a cut-off early in a node sorts nothing.
#include "search/full/movepick.h"

#include "board/attacks.h"
#include "board/movegen.h"
#include "board/tables.h"
#include "search/exchange.h"
#include "search/full/see.h"
#include "search/picker.h"

namespace {

// Three history entries of at most 16384 each add up to 49152, far below 1048576, so a promotion
// to a queen leads the quiet scores even with the worst histories.
const int queenPromotionBonus = 1 << 20;   // above any sum of histories

// Captures: the most valuable victim first, the cheapest attacker among
// equals; promotions to a queen rank with the captures.
int captureOrder(Move m) {
    // The factor 8 lets one point of victim value outweigh the whole spread of attacker types, 1
    // to 6, so the attacker only breaks ties. 7200 ranks a promotion like a victim worth 900.
    int promotion = promotionPiece(m);
    return pieceValue[capturedPiece(m)] * 8 - movedPiece(m) + (promotion == Queen ? 7200 : 0);
}

int quietOrder(const SearchWorker& w, int ply, int side, Move m) {
    int from = fromSquare(m), to = toSquare(m);
    int piece = pieceIndex(side, movedPiece(m));
    int score = w.butterfly[side][from][to];
    if (promotionPiece(m) == Queen) score += queenPromotionBonus;
    // The opponent's last move and this side's move before it each supply a history table. The
    // pointer is null where prepareWorker's reset still stands, and that term is then left out.
    if (w.stack[ply - 1].continuation) score += (*w.stack[ply - 1].continuation)[piece][to];
    if (w.stack[ply - 2].continuation) score += (*w.stack[ply - 2].continuation)[piece][to];
    return score;
}

// Entries from `from` to `end` sorted best first (stable: the generator's
// order among equals).
void sortDescending(MoveList& list, int from, int end) {
    for (int i = from + 1; i < end; i++) {
        MoveEntry e = list.entries[i];
        int j = i;
        // The strict comparison keeps equal scores in place; with <= they would change order.
        for (; j > from && list.entries[j - 1].score < e.score; j--) list.entries[j] = list.entries[j - 1];
        list.entries[j] = e;
    }
}

// The best-scored entry from `from` up to `end` swapped to `from`.
void selectBest(MoveList& list, int from, int end) {
    int best = from;
    for (int i = from + 1; i < end; i++)
        if (list.entries[i].score > list.entries[best].score) best = i;
    if (best != from) {
        MoveEntry t = list.entries[best];
        list.entries[best] = list.entries[from];
        list.entries[from] = t;
    }
}

// What the search still plays once it prunes the plain quiet moves.
bool stillWanted(const MovePicker& mp, Move m) { return isTactical(m) || mayGiveCheck(mp.checks, m, mp.side); }

// Keeps the wanted quiet moves from `from` on, in their order.
void keepWanted(const MovePicker& mp, MoveList& list, int from) {
    int kept = from;
    for (int i = from; i < list.count; i++)
        if (stillWanted(mp, list.entries[i].move)) list.entries[kept++] = list.entries[i];
    list.count = kept;
}

// Compares with the copies taken when the picker started, so a killer stored in the stack during
// this node neither repeats a move nor drops one.
bool isRemembered(const MovePicker& mp, Move m) {
    return m == mp.tableMove || m == mp.killers[0] || m == mp.killers[1] || m == mp.counter;
}

// A quiet remembered move worth offering: not offered already, playable.
bool offerQuiet(const MovePicker& mp, Move m, int already) {
    // `already` is how many killers had their turn before: 0 for the first killer, 1 for the
    // second, 2 for the counter-move.
    if (!m || isTactical(m) || m == mp.tableMove) return false;
    for (int i = 0; i < already; i++)
        if (m == mp.killers[i]) return false;
    return rememberedMovePlayable(m, mp.side, mp.ply);
}

}  // namespace

// A remembered move may come from another position, so it is tested against the board as it
// stands. Pawn captures are checked here because they depend on the en passant square of this ply;
// other moves go to isPlayable.
bool rememberedMovePlayable(Move m, int side, int ply) {
    if (!m) return false;
    int from = fromSquare(m), to = toSquare(m);
    int type = movedPiece(m), captured = capturedPiece(m);
    const int8_t* board = position.board;
    if (type == Pawn && captured != 0) {
        if (board[from] != (side ? Pawn : -Pawn)) return false;
        const Bitboard* attacks = side ? position.whitePawnAttacks : position.blackPawnAttacks;
        if (!(attacks[from] & squareMask[to])) return false;
        if (isEnPassant(m)) {
            // The square must be the one the opponent's last double step left at this ply; the
            // target itself is empty, so the test for a captured man below would refuse the move.
            int ep = side ? position.epSquareBlack[ply] : position.epSquareWhite[ply];
            return to == ep && board[to] == 0;
        }
        bool lastRank = to < 8 || to > 55;
        // A pawn reaching the last rank must carry a promotion, and one that stops short must not.
        if (lastRank != (promotionPiece(m) != 0)) return false;
        // Men are signed, White's positive: a white pawn remembered as taking a knight needs
        // exactly -Knight on the target, not just some black man.
        return board[to] == (side ? -captured : captured);
    }
    return isPlayable(MoveEntry{m, 0}, side);
}

void startPicker(MovePicker& mp, const SearchWorker& w, int ply, int side, Move tableMove) {
    mp.worker = &w;
    mp.side = side;
    mp.ply = ply;
    mp.list = const_cast<MoveList*>(&w.lists[ply]);
    mp.tableMove = rememberedMovePlayable(tableMove, side, ply) ? tableMove : 0;
    mp.killers[0] = w.stack[ply].killers[0];
    mp.killers[1] = w.stack[ply].killers[1];
    Move previous = w.stack[ply - 1].move;
    mp.counter = previous ? w.counterMoves[pieceIndex(!side, movedPiece(previous))][toSquare(previous)] : 0;
    mp.skipQuiets = false;
    mp.quietChecksOnly = false;
    findCheckInfo(mp.checks, side);
    mp.stage = mp.tableMove ? PickTableMove : PickGenerateCaptures;
}

void startCapturePicker(MovePicker& mp, const SearchWorker& w, int ply, int side, Move tableMove) {
    mp.worker = &w;
    mp.side = side;
    mp.ply = ply;
    mp.list = const_cast<MoveList*>(&w.lists[ply]);
    bool capture = tableMove && capturedPiece(tableMove) != 0;
    mp.tableMove = capture && rememberedMovePlayable(tableMove, side, ply) ? tableMove : 0;
    mp.killers[0] = mp.killers[1] = mp.counter = 0;
    mp.skipQuiets = true;
    mp.quietChecksOnly = false;
    findCheckInfo(mp.checks, side);
    mp.stage = mp.tableMove ? QuietTableMove : QuietGenerateCaptures;
}

Move nextPickedMove(MovePicker& mp) {
    MoveList& list = *mp.list;
    for (;;) {
        switch (mp.stage) {
        case PickTableMove:
        case QuietTableMove:
            mp.stage = mp.stage == PickTableMove ? PickGenerateCaptures : QuietGenerateCaptures;
            return mp.tableMove;

        case PickGenerateCaptures:
        case QuietGenerateCaptures: {
            list.count = 0;
            generateCaptures(mp.ply, mp.side, list);
            for (int i = 0; i < list.count; i++) list.entries[i].score = captureOrder(list.entries[i].move);
            mp.cursor = 0;
            mp.badCount = 0;
            mp.stage = mp.stage == PickGenerateCaptures ? PickGoodCaptures : QuietCaptures;
            break;
        }

        case PickGoodCaptures:
            // Losing captures move to the end of the captures, behind `end`.
            while (mp.cursor < list.count - mp.badCount) {
                int end = list.count - mp.badCount;
                selectBest(list, mp.cursor, end);
                Move m = list.entries[mp.cursor].move;
                if (m == mp.tableMove) {
                    mp.cursor++;
                    continue;
                }
                if (!exchangeAtLeast(m, mp.side, 0)) {
                    MoveEntry t = list.entries[mp.cursor];
                    list.entries[mp.cursor] = list.entries[end - 1];
                    list.entries[end - 1] = t;
                    mp.badCount++;
                    continue;
                }
                mp.cursor++;
                return m;
            }
            mp.stage = PickKiller1;
            break;

        case PickKiller1:
            mp.stage = PickKiller2;
            if (offerQuiet(mp, mp.killers[0], 0)) return mp.killers[0];
            break;

        case PickKiller2:
            mp.stage = PickCounter;
            if (mp.killers[1] != mp.killers[0] && offerQuiet(mp, mp.killers[1], 1)) return mp.killers[1];
            break;

        case PickCounter:
            mp.stage = PickGenerateQuiets;
            if (mp.counter != mp.killers[0] && mp.counter != mp.killers[1] && offerQuiet(mp, mp.counter, 2))
                return mp.counter;
            break;

        case PickGenerateQuiets: {
            // The quiet moves follow the captures in the list; the losing
            // captures wait in a block of their own behind them.
            int captures = list.count;
            mp.quietsFrom = captures;
            if (!mp.skipQuiets) {
                generateQuietMoves(mp.side, list);
                // Sorting moves the search would skip costs more than
                // anything else the picker does.
                if (mp.quietChecksOnly) keepWanted(mp, list, captures);
                for (int i = captures; i < list.count; i++)
                    list.entries[i].score = quietOrder(*mp.worker, mp.ply, mp.side, list.entries[i].move);
                sortDescending(list, captures, list.count);
            }
            mp.cursor = captures;
            mp.stage = PickQuiets;
            break;
        }

        case PickQuiets:
            while (!mp.skipQuiets && mp.cursor < list.count) {
                Move m = list.entries[mp.cursor++].move;
                if (isRemembered(mp, m) || (mp.quietChecksOnly && !stillWanted(mp, m))) continue;
                return m;
            }
            mp.cursor = mp.quietsFrom - mp.badCount;
            mp.stage = PickBadCaptures;
            break;

        case PickBadCaptures:
            if (mp.cursor < mp.quietsFrom) {
                Move m = list.entries[mp.cursor++].move;
                if (m != mp.tableMove) return m;
                break;
            }
            mp.stage = PickDone;
            break;

        case QuietCaptures:
            while (mp.cursor < list.count) {
                selectBest(list, mp.cursor, list.count);
                Move m = list.entries[mp.cursor++].move;
                // Under-promotions are left to the main search.
                int promotion = promotionPiece(m);
                if (m == mp.tableMove || (promotion && promotion != Queen)) continue;
                return m;
            }
            mp.stage = PickDone;
            break;

        case PickDone:
            return 0;
        }
    }
}
