// Pseudo-legal move generation. The order of the appended moves is part of
// the engine's behaviour (the picker keeps list order among equal scores), so
// every set of squares is walked with bitScan and the piece types are taken
// in a fixed order per colour.
#include "board/movegen.h"

#include <cstdlib>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/makemove.h"
#include "board/tables.h"

namespace {

const Bitboard fileA = 0x0101010101010101ULL;
const Bitboard fileH = 0x8080808080808080ULL;

// Promotions are listed queen first, knight last.
const int promotionOrder[4] = {Queen, Rook, Bishop, Knight};

inline void append(MoveList& list, Move m) { appendMove(list, MoveEntry{m, 0}); }

inline int popSquare(Bitboard& b) {
    int s = bitScan(b);
    b ^= squareMask[s];
    return s;
}

template <int Piece>
inline Bitboard attackSet(int s) {
    switch (Piece) {
    case Knight: return position.knightAttacks[s];
    case Bishop: return bishopAttacksFrom(s);
    case Rook: return rookAttacksFrom(s);
    case Queen: return queenAttacksFrom(s);
    default: return position.kingAttacks[s];
    }
}

// Every move of every man in `men` onto `targets`; the captured type is read
// from the board, so the same loop serves captures and quiet moves.
template <int Piece>
void pieceMoves(MoveList& list, Bitboard men, Bitboard targets) {
    while (men) {
        int from = popSquare(men);
        Bitboard to = attackSet<Piece>(from) & targets;
        while (to) {
            int t = popSquare(to);
            append(list, buildMove(from, t, Piece, std::abs(position.board[t])));
        }
    }
}

void promotions(MoveList& list, int from, int to, int captured) {
    for (int promotion : promotionOrder) append(list, buildMove(from, to, Pawn, captured, promotion));
}

// A pawn capture from `from` onto t; an empty t is the en-passant square.
void pawnCapture(MoveList& list, int from, int t, bool promotes) {
    int captured = std::abs(position.board[t]);
    if (promotes)
        promotions(list, from, t, captured);
    else if (captured)
        append(list, buildMove(from, t, Pawn, captured));
    else
        append(list, buildMove(from, t, Pawn, Pawn) | enPassantFlag);
}

// For each target, the capturer from the a-file side is listed first.
void whitePawnCaptures(int ply, MoveList& list) {
    const Position& pos = position;
    Bitboard victims = pos.blackOccupied;
    int ep = pos.epSquareBlack[ply];
    if (ep >= 0) victims |= squareMask[ep];
    Bitboard targets = (((pos.whitePawns & ~fileA) >> 9) | ((pos.whitePawns & ~fileH) >> 7)) & victims;
    while (targets) {
        int t = popSquare(targets);
        if (fileOf(t) != 0 && pos.board[t + 7] == Pawn) pawnCapture(list, t + 7, t, t < 8);
        if (fileOf(t) != 7 && pos.board[t + 9] == Pawn) pawnCapture(list, t + 9, t, t < 8);
    }
}

void blackPawnCaptures(int ply, MoveList& list) {
    const Position& pos = position;
    Bitboard victims = pos.whiteOccupied;
    int ep = pos.epSquareWhite[ply];
    if (ep >= 0) victims |= squareMask[ep];
    Bitboard targets = (((pos.blackPawns & ~fileA) << 7) | ((pos.blackPawns & ~fileH) << 9)) & victims;
    while (targets) {
        int t = popSquare(targets);
        if (fileOf(t) != 7 && pos.board[t - 7] == -Pawn) pawnCapture(list, t - 7, t, t > 55);
        if (fileOf(t) != 0 && pos.board[t - 9] == -Pawn) pawnCapture(list, t - 9, t, t > 55);
    }
}

// Single and double pawn steps; `forward` is -8 for White, +8 for Black.
void pawnSteps(MoveList& list, Bitboard single, Bitboard doubles, int forward) {
    while (doubles) {
        int t = popSquare(doubles);
        append(list, buildMove(t - 2 * forward, t, Pawn));
    }
    while (single) {
        int t = popSquare(single);
        if (t < 8 || t > 55)
            promotions(list, t - forward, t, 0);
        else
            append(list, buildMove(t - forward, t, Pawn));
    }
}

}  // namespace

bool castlingPathClear(int side, int from, int to) {
    int corner = (from & ~7) + (to > from ? 7 : 0);
    if (position.board[corner] != (side ? Rook : -Rook)) return false;
    int step = corner > from ? 1 : -1;
    for (int s = from + step; s != corner; s += step)
        if (position.board[s]) return false;
    return true;
}

namespace {

// A queen-side rook on the b-file stands between the a-file and c1/c8: an
// enemy rook or queen on the a-file square sees the king's target once the
// rook has gone to d1/d8.
bool shieldedAttack(int side) {
    int corner = side ? A1 : A8;
    int8_t man = position.board[corner];
    return side ? (man == -Rook || man == -Queen) : (man == Rook || man == Queen);
}

}  // namespace

bool canCastle(int side, int kingTarget) {
    const Position& pos = position;
    const CastlingLayout& c = pos.castling;
    int wing = castlingWing(kingTarget);
    int home = c.kingHome[side];
    int enemy = side ^ 1;
    if (pos.board[home] != (side ? King : -King) || (pos.castleFlags & castlingRightBit(side, wing)) ||
        pos.board[c.rookHome[side][wing]] != (side ? Rook : -Rook) || (pos.occupied & c.mustBeEmpty[side][wing]))
        return false;
    int step = kingTarget > home ? 1 : -1;
    for (int s = home;; s += step) {
        if (attackedBy(s, enemy)) return false;
        if (s == kingTarget) break;
    }
    return !(wing == queenSide && c.rookMayShield[side] && shieldedAttack(side));
}

// Castling is listed only when fully legal, king side first.
void generateCastling(int side, MoveList& list) {
    int home = position.castling.kingHome[side];
    int kingTarget = side ? G1 : G8, queenTarget = side ? C1 : C8;
    if (canCastle(side, kingTarget)) append(list, buildMove(home, kingTarget, King) | castleFlag);
    if (canCastle(side, queenTarget)) append(list, buildMove(home, queenTarget, King) | castleFlag);
}

void generateCaptures(int ply, int side, MoveList& list) {
    const Position& pos = position;
    if (side) {
        Bitboard victims = pos.blackOccupied;
        pieceMoves<Knight>(list, pos.whiteKnights, victims);
        pieceMoves<Rook>(list, pos.whiteRooks, victims);
        pieceMoves<Queen>(list, pos.whiteQueens, victims);
        pieceMoves<Bishop>(list, pos.whiteBishops, victims);
        whitePawnCaptures(ply, list);
        pieceMoves<King>(list, pos.whiteKing, victims);
    } else {
        Bitboard victims = pos.whiteOccupied;
        pieceMoves<Knight>(list, pos.blackKnights, victims);
        pieceMoves<Queen>(list, pos.blackQueens, victims);
        pieceMoves<Rook>(list, pos.blackRooks, victims);
        pieceMoves<Bishop>(list, pos.blackBishops, victims);
        blackPawnCaptures(ply, list);
        pieceMoves<King>(list, pos.blackKing, victims);
    }
}

void generateQuietMoves(int side, MoveList& list) {
    const Position& pos = position;
    Bitboard empty = pos.empty;
    generateCastling(side, list);
    if (side) {
        pieceMoves<Knight>(list, pos.whiteKnights, empty);
        pieceMoves<Bishop>(list, pos.whiteBishops, empty);
        pieceMoves<Rook>(list, pos.whiteRooks, empty);
        pieceMoves<Queen>(list, pos.whiteQueens, empty);
        Bitboard single = (pos.whitePawns >> 8) & empty;
        pawnSteps(list, single, ((single & pos.rank3Mask) >> 8) & empty, -8);
        pieceMoves<King>(list, pos.whiteKing, empty);
    } else {
        pieceMoves<Knight>(list, pos.blackKnights, empty);
        pieceMoves<Bishop>(list, pos.blackBishops, empty);
        pieceMoves<Rook>(list, pos.blackRooks, empty);
        pieceMoves<Queen>(list, pos.blackQueens, empty);
        Bitboard single = (pos.blackPawns << 8) & empty;
        pawnSteps(list, single, ((single & pos.rank6Mask) << 8) & empty, 8);
        pieceMoves<King>(list, pos.blackKing, empty);
    }
}

void generateLegalMoves(int ply, int side, MoveList& list) {
    list.count = 0;
    generateCaptures(ply, side, list);
    generateQuietMoves(side, list);
    int kept = 0;
    for (int i = 0; i < list.count; i++) {
        MoveEntry entry = list.entries[i];
        makeMove(ply, entry, side);
        bool legal = !inCheck(side);
        unmakeMove(entry, side);
        if (legal) list.entries[kept++] = entry;
    }
    list.count = kept;
}
