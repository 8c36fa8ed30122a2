// The swap test behind the full search's capture ordering and pruning. Each
// side recaptures with its cheapest man while that keeps the balance on its
// side of the threshold; sliders behind a man that left join in. Unlike the
// exchange count of the classic search, either side may stop capturing.
#include "search/full/see.h"

#include "board/tables.h"
#include "search/exchange.h"

namespace {

int valueOf(int type) { return pieceValue[type]; }

int typeOn(int square) {
    int c = position.board[square];
    return c < 0 ? -c : c;
}

// The men of both sides that attack `square`, the lines looked up once.
Bitboard allAttackersOf(int square) {
    const Position& p = position;
    Bitboard diagonal = bishopAttacksFrom(square);
    Bitboard straight = rookAttacksFrom(square);
    Bitboard queens = p.whiteQueens | p.blackQueens;
    return (p.blackPawnAttacks[square] & p.whitePawns) | (p.whitePawnAttacks[square] & p.blackPawns) |
           (p.knightAttacks[square] & (p.whiteKnights | p.blackKnights)) |
           (diagonal & (p.whiteBishops | p.blackBishops | queens)) |
           (straight & (p.whiteRooks | p.blackRooks | queens)) | (p.kingAttacks[square] & (p.whiteKing | p.blackKing));
}

}  // namespace

bool exchangeAtLeast(Move m, int side, int threshold) {
    if (isCastle(m)) return 0 >= threshold;
    int from = fromSquare(m), to = toSquare(m);
    int promotion = promotionPiece(m);
    // What the move itself wins, and what it puts at stake.
    int gain = valueOf(capturedPiece(m)) + (promotion ? valueOf(promotion) - valueOf(Pawn) : 0);
    int swap = gain - threshold;
    if (swap < 0) return false;
    int atStake = promotion ? valueOf(promotion) : valueOf(movedPiece(m));
    swap = atStake - swap;
    if (swap <= 0) return true;

    Bitboard gone = squareMask[from];
    if (isEnPassant(m)) gone |= squareMask[side ? to + 8 : to - 8];
    Bitboard set = allAttackersOf(to) & ~gone;
    set = addXrayAttackers(from, to, set);
    int turn = side;
    bool result = true;
    for (;;) {
        turn = !turn;
        set &= ~gone;
        int s = cheapestAttacker(set, turn);
        if (s < 0) break;
        result = !result;
        int type = typeOn(s);
        if (type == King) {
            // The king may only take when nothing of the other side is left.
            Bitboard others = set & ~squareMask[s];
            if (cheapestAttacker(others, !turn) >= 0) result = !result;
            break;
        }
        swap = valueOf(type) - swap;
        if (swap < (result ? 1 : 0)) break;
        gone |= squareMask[s];
        set = addXrayAttackers(s, to, set);
    }
    return result;
}
