// Static exchange evaluation: the material balance of a capture when both
// sides keep recapturing on the target square with their cheapest man.
#include "search/exchange.h"

#include "board/tables.h"

// Plays out captures on one square without making a move: exchangeScore gathers both sides'
// attackers in one set, takes the cheapest in turn, and addXrayAttackers adds the slider each
// departure uncovers. The board stays as it is; only the local set changes. Values are indexed by
// piece type, 0 for an empty square.
const int32_t pieceValue[7] = {0, 100, 320, 330, 500, 900, 2000};

namespace {

int typeOn(int square) {
    int c = position.board[square];
    return c < 0 ? -c : c;
}

}  // namespace

int cheapestAttacker(Bitboard set, int side) {
    const Position& p = position;
    const Bitboard groups[6] = {
        side ? p.whitePawns : p.blackPawns,     side ? p.whiteKnights : p.blackKnights,
        side ? p.whiteBishops : p.blackBishops, side ? p.whiteRooks : p.blackRooks,
        side ? p.whiteQueens : p.blackQueens,   side ? p.whiteKing : p.blackKing,
    };
    // Groups run from pawn to king, so the first hit is the cheapest.
    for (Bitboard g : groups)
        if (g & set) return bitScan(g & set);
    return -1;
}

Bitboard attackersOf(int square, int side) {
    const Position& p = position;
    Bitboard diagonal = bishopAttacksFrom(square);
    Bitboard straight = rookAttacksFrom(square);
    if (side) {
        // Pawn attacks are looked up reversed: a white pawn attacks this square from where a black
        // pawn on it would capture.
        return (p.blackPawnAttacks[square] & p.whitePawns) |
               (p.knightAttacks[square] & p.whiteKnights) |
               (diagonal & p.whiteBishops) | (straight & p.whiteRooks) |
               ((diagonal | straight) & p.whiteQueens) | (p.kingAttacks[square] & p.whiteKing);
    }
    return (p.whitePawnAttacks[square] & p.blackPawns) |
           (p.knightAttacks[square] & p.blackKnights) |
           (diagonal & p.blackBishops) | (straight & p.blackRooks) |
           ((diagonal | straight) & p.blackQueens) | (p.kingAttacks[square] & p.blackKing);
}

Bitboard addXrayAttackers(int removed, int target, Bitboard set) {
    const Position& p = position;
    int d = p.direction[removed][target];
    if (d == 0) return set;
    // The ray leads from the vacated square away from the target; the attack set ends at the first
    // man, so nothing beyond a blocker joins.
    Bitboard behind = p.rays[rayOfStep(-d)][removed];
    Bitboard queens = p.whiteQueens | p.blackQueens;
    if (d == 1 || d == -1 || d == 8 || d == -8)
        return set | (rookAttacksFrom(removed) & behind & (p.whiteRooks | p.blackRooks | queens));
    return set | (bishopAttacksFrom(removed) & behind & (p.whiteBishops | p.blackBishops | queens));
}

// Neither side may stop early. Rook takes pawn, pawn retakes, a second rook behind the first takes
// again: 100 - 500 + 100 = -300.
int exchangeScore(Move move, int side) {
    int from = fromSquare(move), to = toSquare(move);
    int sum = pieceValue[typeOn(to)];
    Bitboard set = (attackersOf(to, White) | attackersOf(to, Black)) & ~squareMask[from];
    set = addXrayAttackers(from, to, set);

    int last = from, sign = 1, turn = !side;
    while (set) {
        int s = cheapestAttacker(set, turn);
        if (s < 0) break;
        // The man now lost is the last capturer, still read from its origin square.
        int v = pieceValue[typeOn(last)];
        set &= ~squareMask[s];
        set = addXrayAttackers(s, to, set);
        sign = -sign;
        sum += sign * v;
        last = s;
        turn = !turn;
    }
    return sum;
}
