// Attack and check tests.
#pragma once

#include "board/position.h"
#include "board/tables.h"

// Type of the first attacker of colour `white` found on square s, in the
// order pawn, knight, bishop, rook, queen, king; 0 when s is not attacked.
int attackedBy(int s, int white);
// attackedBy on the king of `side` by the other side.
int inCheck(int side);

// Whether move m of `side` checks the other king, before it is made: a
// direct check from the target square (the man's square left empty) or a
// line through the square it leaves. Exact but for castling and en
// passant, which count as checks (make them to know).
bool mayGiveCheck(Move m, int side);

// What makes a move of one side check the other king, found once for a node
// whose moves are tested one by one.
struct CheckInfo {
    Bitboard squares[7];   // by man type: where it would check from
    Bitboard discoverers;  // the side's men whose leaving opens a line to the king
    int king;              // the other side's king
};
void findCheckInfo(CheckInfo& ci, int side);

// mayGiveCheck(m, side) for the side `ci` was found for, from ci. A man
// that moves along its own line to the king was checking already, so the
// square it leaves never matters but for a promotion's new man.
inline bool mayGiveCheck(const CheckInfo& ci, Move m, int side) {
    if (isCastle(m) || isEnPassant(m) || promotionPiece(m)) return mayGiveCheck(m, side);
    int from = fromSquare(m), to = toSquare(m);
    if (ci.squares[movedPiece(m)] & ((Bitboard)1 << to)) return true;
    return (ci.discoverers & ((Bitboard)1 << from)) && position.direction[ci.king][to] != position.direction[ci.king][from];
}

// Nearest set square of a ray: rays 0..3 (steps +1, +7, +8, +9) run toward
// higher squares, rays 4..7 toward lower ones.
inline int nearestOnRay(Bitboard b, int ray) { return ray < 4 ? lowestSquare(b) : highestSquare(b); }

// The men of `candidates` standing alone between `king` and a slider of
// `diagonal` (moving on diagonals) or of `straight` (on ranks and files) on
// that line: pinned men, or men whose leaving gives a discovered check.
// Inline: perft's last level finds its pins with it at every node.
inline Bitboard loneBlockers(int king, Bitboard candidates, Bitboard diagonal, Bitboard straight) {
    const Position& pos = position;
    Bitboard blockers = 0;
    for (int ray = 0; ray < 8; ray++) {
        Bitboard sliders = (ray & 1) ? diagonal : straight;   // odd rays are the diagonals
        Bitboard line = pos.rays[ray][king];
        if (!(line & sliders)) continue;
        Bitboard men = line & pos.occupied;
        int first = nearestOnRay(men, ray);
        if (!(candidates & squareMask[first])) continue;
        men ^= squareMask[first];
        if (men && (sliders & squareMask[nearestOnRay(men, ray)])) blockers |= squareMask[first];
    }
    return blockers;
}

// Whether move m of `side` can leave its own king attacked even though the
// side was not in check: a king move, castling, en passant (two men leave
// their squares) or a man leaving a line through its king. Any other move
// can only when the side was in check, so a legality test may skip it.
inline bool mayExposeKing(int side, Move m) {
    return movedPiece(m) == King || isCastle(m) || isEnPassant(m) ||
           position.direction[kingSquare(side)][fromSquare(m)] != 0;
}
