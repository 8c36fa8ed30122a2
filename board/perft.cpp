// Perft: every pseudo-legal move is made, kept when the mover's king is not
// attacked afterwards, and counted at the last level.
//
// The last level counts without making the moves when the side to move is
// not in check: a move is then legal unless it is a king move onto an
// attacked square, a move of a pinned man off its pin line, or an illegal
// en-passant capture (which clears two squares of a line; those few are
// made and tested). The moves of the other men are counted a whole target
// set at a time, as the generators would list them.
#include "board/perft.h"

#include <initializer_list>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/tables.h"

namespace {

const Bitboard fileA = 0x0101010101010101ULL;
const Bitboard fileH = 0x8080808080808080ULL;
const Bitboard rank8 = 0x00000000000000FFULL;
const Bitboard rank1 = 0xFF00000000000000ULL;

// Own men standing alone between their king and an enemy slider that moves
// along that line; such a man may only move along the line.
Bitboard pinnedMen(int side, int king) {
    const Position& pos = position;
    Bitboard queens = side ? pos.blackQueens : pos.whiteQueens;
    return loneBlockers(king, side ? pos.whiteOccupied : pos.blackOccupied,
                        (side ? pos.blackBishops : pos.whiteBishops) | queens,
                        (side ? pos.blackRooks : pos.whiteRooks) | queens);
}

// Where a pinned man on s may go: the squares of its pin line beyond the king.
inline Bitboard pinLine(int king, int s) { return position.rays[rayOfStep(position.direction[king][s])][king]; }

template <int Piece>
inline Bitboard targetsOf(int s) {
    switch (Piece) {
    case Knight: return position.knightAttacks[s];
    case Bishop: return bishopAttacksFrom(s);
    case Rook: return rookAttacksFrom(s);
    default: return queenAttacksFrom(s);
    }
}

template <int Piece>
uint64_t pieceMoveCount(Bitboard men, Bitboard notOwn, Bitboard pinned, int king) {
    uint64_t n = 0;
    for (; men; men &= men - 1) {
        int s = lowestSquare(men);
        Bitboard to = targetsOf<Piece>(s) & notOwn;
        if (pinned & squareMask[s]) to &= pinLine(king, s);
        n += popCount(to);
    }
    return n;
}

// Steps, double steps and captures (en passant aside) of `pawns` onto
// `allowed`; a move onto the last rank counts four times, once per promotion.
uint64_t pawnMoveCount(int side, Bitboard pawns, Bitboard allowed) {
    const Position& pos = position;
    Bitboard empty = pos.empty;
    Bitboard steps, doubles, captures[2], last;
    if (side) {
        Bitboard single = (pawns >> 8) & empty;
        doubles = ((single & pos.rank3Mask) >> 8) & empty;
        steps = single;
        captures[0] = ((pawns & ~fileA) >> 9) & pos.blackOccupied;
        captures[1] = ((pawns & ~fileH) >> 7) & pos.blackOccupied;
        last = rank8;
    } else {
        Bitboard single = (pawns << 8) & empty;
        doubles = ((single & pos.rank6Mask) << 8) & empty;
        steps = single;
        captures[0] = ((pawns & ~fileA) << 7) & pos.whiteOccupied;
        captures[1] = ((pawns & ~fileH) << 9) & pos.whiteOccupied;
        last = rank1;
    }
    uint64_t n = popCount(doubles & allowed);
    for (Bitboard to : {steps, captures[0], captures[1]}) {
        to &= allowed;
        n += popCount(to & ~last) + 4 * popCount(to & last);
    }
    return n;
}

bool legalByMaking(int p, MoveEntry entry, int side) {
    makeMove(p, entry, side);
    bool legal = !inCheck(side);
    unmakeMove(entry, side);
    return legal;
}

// En-passant captures onto the empty square ep, each made and tested.
uint64_t enPassantCount(int p, int side, int ep) {
    const Position& pos = position;
    uint64_t n = 0;
    int behind = side ? 8 : -8;   // capturers stand one row nearer their own side
    for (int dx : {-1, 1}) {
        if ((fileOf(ep) == 0 && dx < 0) || (fileOf(ep) == 7 && dx > 0)) continue;
        int from = ep + behind + dx;
        if (pos.board[from] != (side ? Pawn : -Pawn)) continue;
        n += legalByMaking(p, MoveEntry{buildMove(from, ep, Pawn, Pawn) | enPassantFlag, 0}, side);
    }
    return n;
}

uint64_t countLeaves(int p, int side, MoveList& list) {
    list.count = 0;
    generateCaptures(p, side, list);
    generateQuietMoves(side, list);
    uint64_t nodes = 0;
    for (int i = 0; i < list.count; i++) nodes += legalByMaking(p, list.entries[i], side);
    return nodes;
}

// The moves of every man but the king, en passant aside, of `side` not in
// check. Counting squares is most of the work: a copy for processors with a
// count instruction has it inlined (the thread sanitizer's build keeps the
// one plain function, as its runtime is not up when the loader picks).
#if defined(ORVEK_POPCNT_INSTRUCTION) && !defined(__SANITIZE_THREAD__)
__attribute__((flatten, target_clones("popcnt", "default")))
#endif
uint64_t menMoveCount(int side, int king, Bitboard notOwn, Bitboard pinned) {
    const Position& pos = position;
    uint64_t nodes = 0;
    if (side) {
        nodes += pieceMoveCount<Knight>(pos.whiteKnights & ~pinned, notOwn, 0, king);
        nodes += pieceMoveCount<Bishop>(pos.whiteBishops, notOwn, pinned, king);
        nodes += pieceMoveCount<Rook>(pos.whiteRooks, notOwn, pinned, king);
        nodes += pieceMoveCount<Queen>(pos.whiteQueens, notOwn, pinned, king);
    } else {
        nodes += pieceMoveCount<Knight>(pos.blackKnights & ~pinned, notOwn, 0, king);
        nodes += pieceMoveCount<Bishop>(pos.blackBishops, notOwn, pinned, king);
        nodes += pieceMoveCount<Rook>(pos.blackRooks, notOwn, pinned, king);
        nodes += pieceMoveCount<Queen>(pos.blackQueens, notOwn, pinned, king);
    }
    Bitboard pawns = side ? pos.whitePawns : pos.blackPawns;
    nodes += pawnMoveCount(side, pawns & ~pinned, ~0ULL);
    for (Bitboard b = pawns & pinned; b; b &= b - 1) {
        int s = lowestSquare(b);
        nodes += pawnMoveCount(side, squareMask[s], pinLine(king, s));
    }
    return nodes;
}

// The legal moves of `side`, not in check, at search ply p.
uint64_t countLeavesOutOfCheck(int p, int side, MoveList& list) {
    const Position& pos = position;
    int ep = side ? pos.epSquareBlack[p] : pos.epSquareWhite[p];
    if (ep >= 0 && pos.board[ep] != 0) return countLeaves(p, side, list);   // a set-up oddity
    int king = side ? pos.whiteKingSquare : pos.blackKingSquare;
    Bitboard notOwn = ~(side ? pos.whiteOccupied : pos.blackOccupied);
    uint64_t nodes = menMoveCount(side, king, notOwn, pinnedMen(side, king));
    if (ep >= 0) nodes += enPassantCount(p, side, ep);

    // With the king out of check no slider's line runs through its square,
    // so its leaving opens no attack on the square it goes to.
    for (Bitboard to = pos.kingAttacks[king] & notOwn; to; to &= to - 1)
        nodes += !attackedBy(lowestSquare(to), side ^ 1);
    list.count = 0;
    generateCastling(side, list);   // listed only when legal
    return nodes + list.count;
}

}  // namespace

uint64_t perft(int depth, int p, int side) {
    if (depth == 0) return 1;
    MoveList& list = position.moveLists[p];
    if (depth == 1) return inCheck(side) ? countLeaves(p, side, list) : countLeavesOutOfCheck(p, side, list);
    list.count = 0;
    generateCaptures(p, side, list);
    generateQuietMoves(side, list);
    uint64_t nodes = 0;
    for (int i = 0; i < list.count; i++) {
        MoveEntry entry = list.entries[i];
        makeMove(p, entry, side);
        if (!inCheck(side)) nodes += perft(depth - 1, p + 1, side ^ 1);
        unmakeMove(entry, side);
    }
    return nodes;
}
