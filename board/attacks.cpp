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

// Nothing stands strictly between a and b on their line (step apart), the
// square `vacated` aside.
bool lineClear(int a, int b, int step, int vacated) {
    for (int s = a + step; s != b; s += step)
        if (position.board[s] && s != vacated) return false;
    return true;
}

bool isStraight(int step) { return step == 1 || step == -1 || step == 8 || step == -8; }

// A slider of `side` of the kind that moves along `step`.
bool sliderAlong(int8_t man, int side, int step) {
    int type = side ? man : -man;
    return type == Queen || type == (isStraight(step) ? Rook : Bishop);
}

bool directCheck(int type, int to, int from, int king, int side) {
    const Position& p = position;
    switch (type) {
    case Pawn: return ((side ? p.whitePawnAttacks : p.blackPawnAttacks)[to] & squareMask[king]) != 0;
    case Knight: return (p.knightAttacks[to] & squareMask[king]) != 0;
    case King: return false;
    default: {
        int step = p.direction[to][king];
        if (!step || (type != Queen && (type == Rook) != isStraight(step))) return false;
        return lineClear(to, king, step, from);
    }
    }
}

// The man leaving `from` opens a line from one of its own sliders to the king.
bool discoveredCheck(int from, int to, int king, int side) {
    const Position& p = position;
    int step = p.direction[king][from];
    if (!step || p.direction[king][to] == step || !lineClear(king, from, step, -1)) return false;
    for (int s = from + step; s >= 0 && s < 64 && p.direction[king][s] == step; s += step)
        if (p.board[s]) return sliderAlong(p.board[s], side, step);
    return false;
}

}  // namespace

void findCheckInfo(CheckInfo& ci, int side) {
    const Position& p = position;
    int king = kingSquare(!side);
    Bitboard diagonals = bishopAttacksFrom(king), lines = rookAttacksFrom(king);
    ci.king = king;
    ci.squares[0] = ci.squares[King] = 0;
    ci.squares[Pawn] = (side ? p.blackPawnAttacks : p.whitePawnAttacks)[king];
    ci.squares[Knight] = p.knightAttacks[king];
    ci.squares[Bishop] = diagonals;
    ci.squares[Rook] = lines;
    ci.squares[Queen] = diagonals | lines;
    Bitboard queens = side ? p.whiteQueens : p.blackQueens;
    ci.discoverers = loneBlockers(king, side ? p.whiteOccupied : p.blackOccupied,
                                  (side ? p.whiteBishops : p.blackBishops) | queens,
                                  (side ? p.whiteRooks : p.blackRooks) | queens);
}

bool mayGiveCheck(Move m, int side) {
    if (isCastle(m) || isEnPassant(m)) return true;
    int from = fromSquare(m), to = toSquare(m), king = kingSquare(!side);
    int type = promotionPiece(m) ? promotionPiece(m) : movedPiece(m);
    return directCheck(type, to, from, king, side) || discoveredCheck(from, to, king, side);
}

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
