// Attack tests look outward from the target square: a man of type T attacks
// s exactly when a man of type T standing on s would attack it (pawns with
// the colours swapped). The cheap step tests come before the slider lookups,
// and the four line lookups are shared by bishops, rooks and queens.
#include "board/attacks.h"

#include "board/tables.h"

namespace {

int firstAttacker(int s, Bitboard pawnSources, Bitboard pawns, Bitboard knights, Bitboard bishops,
                  Bitboard rooks, Bitboard queens, Bitboard king) {
    if (pawnSources & pawns) return Pawn;
    if (position.knightAttacks[s] & knights) return Knight;
    Bitboard diagonals = bishopAttacksFrom(s);
    if (diagonals & bishops) return Bishop;
    Bitboard lines = rookAttacksFrom(s);
    if (lines & rooks) return Rook;
    if ((lines | diagonals) & queens) return Queen;
    if (position.kingAttacks[s] & king) return King;
    return 0;
}

}  // namespace

int attackedBy(int s, int white) {
    const Position& pos = position;
    if (white)
        return firstAttacker(s, pos.blackPawnAttacks[s], pos.whitePawns, pos.whiteKnights, pos.whiteBishops,
                             pos.whiteRooks, pos.whiteQueens, pos.whiteKing);
    return firstAttacker(s, pos.whitePawnAttacks[s], pos.blackPawns, pos.blackKnights, pos.blackBishops,
                         pos.blackRooks, pos.blackQueens, pos.blackKing);
}

int inCheck(int side) {
    if (side) return attackedBy(position.whiteKingSquare, Black);
    return attackedBy(position.blackKingSquare, White);
}
