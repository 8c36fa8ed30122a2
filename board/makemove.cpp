// Making and taking back one move. Every derived field of the position is
// updated incrementally with single-square masks: a quiet move touches two
// squares, castling and en passant four. The hash key, fifty-move counter
// and castling flags come back from the history on unmake; everything else
// is undone by the inverse update.
#include "board/makemove.h"

#include "board/castling.h"
#include "board/invariants.h"
#include "board/keys.h"
#include "board/tables.h"

namespace {

// Piece bitboards by side (0 Black, 1 White) and piece type.
Bitboard Position::* const pieceBoards[2][7] = {
    {nullptr, &Position::blackPawns, &Position::blackKnights, &Position::blackBishops,
     &Position::blackRooks, &Position::blackQueens, &Position::blackKing},
    {nullptr, &Position::whitePawns, &Position::whiteKnights, &Position::whiteBishops,
     &Position::whiteRooks, &Position::whiteQueens, &Position::whiteKing},
};

// The type indexes the table directly, so it must lie between Pawn and King; slot 0 is a null
// member pointer.
inline Bitboard& pieces(int side, int type) { return position.*pieceBoards[side][type]; }
inline Bitboard& colourMen(int side) { return side ? position.whiteOccupied : position.blackOccupied; }
// The counts start at index 0, so callers subtract one from the type: pawns are counted at Pawn -
// 1.
inline int8_t* typeCounts(int side) { return side ? position.whiteCount : position.blackCount; }
inline int8_t& totalCount(int side) { return side ? position.whiteTotalCount : position.blackTotalCount; }
inline int32_t& nonPawnCount(int side) { return side ? position.whiteNonPawnCount : position.blackNonPawnCount; }
inline int32_t& material(int side) { return side ? position.whiteMaterial : position.blackMaterial; }
inline int32_t& scoreMaterial(int side) { return side ? position.whiteScoreMaterial : position.blackScoreMaterial; }
// The king square field of `side`, to move the king.
inline int32_t& kingSquareField(int side) { return side ? position.whiteKingSquare : position.blackKingSquare; }
inline int32_t* epSquares(int side) { return side ? position.epSquareWhite : position.epSquareBlack; }

// Tells a promotion from an ordinary pawn move: a promotion value outside Knight to Queen leaves
// the pawn a pawn, in make and unmake alike.
inline bool isPieceType(int type) { return type >= Knight && type <= Queen; }

// Clearing comes before setting, so the bit survives when from equals to, and a from bit that is
// already clear does no harm. Unmaking a promotion relies on the latter.
inline void moveBit(Bitboard& b, int from, int to) { b = (b & ~squareMask[from]) | squareMask[to]; }

// The plain board and its three rotated copies always change together.
inline void addOccupancy(int s) {
    position.occupied |= squareMask[s];
    // The rotated boards use the same masks, indexed by the square's mapped number instead of the
    // square itself.
    position.occupiedRot90 |= squareMask[rot90Map[s]];
    position.occupiedA1H8 |= squareMask[a1h8Map[s]];
    position.occupiedA8H1 |= squareMask[a8h1Map[s]];
}
inline void removeOccupancy(int s) {
    position.occupied &= ~squareMask[s];
    position.occupiedRot90 &= ~squareMask[rot90Map[s]];
    position.occupiedA1H8 &= ~squareMask[a1h8Map[s]];
    position.occupiedA8H1 &= ~squareMask[a8h1Map[s]];
}
// On a capture the target bit is already set and simply stays set, so the captured man needs no
// removal here. Taking the move back clears that bit, and restoreCaptured has to set it again.
inline void moveOccupancy(int from, int to) {
    removeOccupancy(from);
    addOccupancy(to);
}

// The castling right that dies when the rook of `side` leaves or loses s.
inline int rookRight(int side, int s) { return position.castling.rightOfRook[side][s]; }

// Castling lifts king and rook before it puts them down: in Chess960 either
// may land where the other stood, or stay where it is.
inline void liftMan(int side, int type, int s) {
    removeOccupancy(s);
    colourMen(side) &= ~squareMask[s];
    pieces(side, type) &= ~squareMask[s];
    position.board[s] = 0;
}
inline void putMan(int side, int type, int s) {
    addOccupancy(s);
    colourMen(side) |= squareMask[s];
    pieces(side, type) |= squareMask[s];
    position.board[s] = (int8_t)(side ? type : -type);
}
// With the king on f1 and its rook on g1, king-side castling swaps the two. Were the king put on
// g1 before the rook was lifted, lifting the rook would wipe the king off the board and out of the
// occupancy. Unmaking uses the same function with the squares exchanged.
inline void moveCastlingMen(int side, int kingFrom, int kingTo, int rookFrom, int rookTo) {
    liftMan(side, King, kingFrom);
    liftMan(side, Rook, rookFrom);
    putMan(side, King, kingTo);
    putMan(side, Rook, rookTo);
    kingSquareField(side) = kingTo;
}
inline int castlingRookFrom(int side, int kingTo) { return position.castling.rookHome[side][castlingWing(kingTo)]; }
inline int castlingRookTo(int side, int kingTo) { return castlingRookTarget(side, castlingWing(kingTo)); }

// No man is gained or lost, so counts and material stay as they are. The fifty-move count keeps
// the increment makeMove gave it.
void makeCastle(int p, int side, int from, int to) {
    int sign = side ? 1 : -1;
    int rookFrom = castlingRookFrom(side, to), rookTo = castlingRookTo(side, to);
    epSquares(side)[p + 1] = -1;
    moveCastlingMen(side, from, to, rookFrom, rookTo);
    // A set flag means a lost right, so OR-ing is enough and repeating it changes nothing.
    position.castleFlags |= side ? whiteRightsLost : blackRightsLost;
    // When king or rook stays on its square, its two equal keys cancel and the hash rightly does
    // not change for that man.
    position.hashKey ^= pieceKey(sign * King, from) ^ pieceKey(sign * King, to) ^ pieceKey(sign * Rook, rookFrom) ^
                        pieceKey(sign * Rook, rookTo);
}

void makePawnMove(int side, int from, int to, int promotion) {
    int sign = side ? 1 : -1;
    // Overrides the increment already made in makeMove; the old count is safe in the history by
    // then.
    position.fiftyCount = 0;
    moveBit(pieces(side, Pawn), from, to);
    position.board[to] = (int8_t)sign;
    position.hashKey ^= pieceKey(sign, from) ^ pieceKey(sign, to);
    // What follows replaces the pawn, already moved to the last rank, by the new piece. The total
    // count is left alone because one man takes the place of another.
    if (!isPieceType(promotion)) return;
    pieces(side, Pawn) &= ~squareMask[to];
    // The pawn's key on the target was XORed in above and is XORed out again here, leaving the
    // pawn's key on from and the new piece's key on to.
    position.hashKey ^= pieceKey(sign, to) ^ pieceKey(sign * promotion, to);
    position.board[to] = (int8_t)(sign * promotion);
    typeCounts(side)[Pawn - 1]--;
    typeCounts(side)[promotion - 1]++;
    nonPawnCount(side)++;
    pieces(side, promotion) |= squareMask[to];
    material(side) += materialValue[promotion] - materialValue[Pawn];
    scoreMaterial(side) += scoreValue[promotion] - scoreValue[Pawn];
}

void makeKingMove(int side, int from, int to) {
    int sign = side ? 1 : -1;
    moveBit(pieces(side, King), from, to);
    position.board[to] = (int8_t)(sign * King);
    position.castleFlags |= side ? whiteRightsLost : blackRightsLost;
    kingSquareField(side) = to;
    position.hashKey ^= pieceKey(sign * King, from) ^ pieceKey(sign * King, to);
}

// Removes the captured man of the side `opp`; to is the capturing move's
// target, the victim stands there except after en passant.
void removeCaptured(int opp, int to, int captured, bool enPassant) {
    position.fiftyCount = 0;
    int oppSign = opp ? 1 : -1;
    typeCounts(opp)[captured - 1]--;
    totalCount(opp)--;
    material(opp) -= materialValue[captured];
    scoreMaterial(opp) -= scoreValue[captured];
    int victim = to;
    if (captured == Pawn) {
        if (enPassant) {
            // Squares count from a8 = 0 toward h1 = 63, so the victim is one row behind the target
            // as the capturer sees it. White taking on d6 (19) removes the pawn on d5 (27); Black
            // taking on e3 (44) removes the one on e4 (36).
            victim = opp ? to - 8 : to + 8;
            position.board[victim] = 0;
            removeOccupancy(victim);
            colourMen(opp) &= ~squareMask[victim];
        }
    } else {
        nonPawnCount(opp)--;
        // A rook taken on its home square costs its side that wing's right, though neither its
        // king nor its rook has moved.
        if (captured == Rook) position.castleFlags |= rookRight(opp, to);
    }
    pieces(opp, captured) &= ~squareMask[victim];
    position.hashKey ^= pieceKey(oppSign * captured, victim);
}

// Hash key, fifty-move count and castling flags are not touched, since the history restores them.
// It must run after the mover has left the target, because it writes the victim into the squares
// that step has just cleared.
void restoreCaptured(int opp, int to, int captured, bool enPassant) {
    int oppSign = opp ? 1 : -1;
    typeCounts(opp)[captured - 1]++;
    totalCount(opp)++;
    material(opp) += materialValue[captured];
    scoreMaterial(opp) += scoreValue[captured];
    if (captured != Pawn) nonPawnCount(opp)++;
    int victim = to;
    if (captured == Pawn && enPassant) victim = opp ? to - 8 : to + 8;
    addOccupancy(victim);
    colourMen(opp) |= squareMask[victim];
    pieces(opp, captured) |= squareMask[victim];
    position.board[victim] = (int8_t)(oppSign * captured);
}

void finishMake(int p) {
    // The history was stored under the old ply, so the counter may advance only after those
    // writes.
    position.ply++;
    // Derived from the final occupancy, so it has to follow the last change, including the removal
    // of an en-passant victim.
    position.empty = ~position.occupied;
#ifdef ORVEK_CHECK_INVARIANTS
    assertRecord(placementMismatch(), "makeMove");
    assertRecord(enPassantMismatch(p + 1, false), "makeMove");
#else
    (void)p;
#endif
}

void finishUnmake() {
    position.empty = ~position.occupied;
    // The flags are only ever OR-ed in while making, so the move alone cannot tell whether a right
    // was lost now or earlier. The ply has already been stepped back and points at the saved
    // value.
    position.castleFlags = (int8_t)position.castleHistory[position.ply];
#ifdef ORVEK_CHECK_INVARIANTS
    assertRecord(placementMismatch(), "unmakeMove");
#endif
}

}  // namespace

void makeMove(int p, MoveEntry entry, int side) {
    Position& pos = position;
    Move m = entry.move;
    int from = fromSquare(m), to = toSquare(m), piece = movedPiece(m);
    int captured = capturedPiece(m);
    int sign = side ? 1 : -1;

    // All four records are taken before anything changes. The post-increment stores the old count;
    // a pawn move or capture resets the new one to 0 further down.
    pos.fiftyHistory[pos.ply] = pos.fiftyCount++;
    pos.keyHistory[pos.ply] = pos.hashKey;
    pos.castleHistory[pos.ply] = pos.castleFlags;
    pos.moveHistory[pos.ply] = entry;

    // Castling, tell by its flag alone, is the one move of two men.
    if (isCastle(m)) {
        makeCastle(p, side, from, to);
        finishMake(p);
        return;
    }

    moveOccupancy(from, to);
    moveBit(colourMen(side), from, to);
    // Clears the victim of an ordinary capture; on a quiet move or en passant the bit is already
    // clear.
    colourMen(side ^ 1) &= ~squareMask[to];
    // Entry p + 1 is rewritten by each move tried at p, so no stale square reaches the reply.
    // Entry p stays intact, which is why unmakeMove has no en-passant square to restore.
    epSquares(side)[p + 1] = -1;
    pos.board[from] = 0;

    switch (piece) {
    case Pawn:
        makePawnMove(side, from, to, promotionPiece(m));
        break;
    case Knight:
    case Bishop:
    case Rook:
    case Queen:
        moveBit(pieces(side, piece), from, to);
        pos.board[to] = (int8_t)(sign * piece);
        pos.hashKey ^= pieceKey(sign * piece, from) ^ pieceKey(sign * piece, to);
        // The right depends on the departure square, so it is looked up by from.
        if (piece == Rook) pos.castleFlags |= rookRight(side, from);
        break;
    case King:
        makeKingMove(side, from, to);
        break;
    default:
        break;
    }

    // A captured type of 0 means nothing was taken.
    if (captured >= Pawn && captured <= Queen) removeCaptured(side ^ 1, to, captured, isEnPassant(m));

    // A double step leaves the square it passed over for the reply.
    if (piece == Pawn) {
        // White's e2-e4 goes from 52 to 36 and stores 44, which is e3; Black's e7-e5 goes from 12
        // to 28 and stores 20, e6. The square is stored whether or not an enemy pawn could capture
        // there.
        if (side && from - to == 16) epSquares(side)[p + 1] = to + 8;
        if (!side && to - from == 16) epSquares(side)[p + 1] = to - 8;
    }

    finishMake(p);
}

void unmakeMove(MoveEntry entry, int side) {
    Position& pos = position;
    Move m = entry.move;
    int from = fromSquare(m), to = toSquare(m), piece = movedPiece(m);
    int captured = capturedPiece(m);
    int sign = side ? 1 : -1;

    // Stepping back first makes the ply index the records that makeMove stored for this move.
    pos.ply--;
    pos.fiftyCount = pos.fiftyHistory[pos.ply];
    pos.hashKey = pos.keyHistory[pos.ply];

    if (isCastle(m)) {
        // The king's target still selects the wing, so both rook squares are looked up with to
        // although the king now travels the other way.
        moveCastlingMen(side, to, from, castlingRookTo(side, to), castlingRookFrom(side, to));
        finishUnmake();
        return;
    }

    moveOccupancy(to, from);
    moveBit(colourMen(side), to, from);
    // Removes the mover, or the piece it promoted to, from the target; restoreCaptured may then
    // put the victim there.
    pos.board[to] = 0;

    switch (piece) {
    case Knight:
    case Bishop:
    case Rook:
    case Queen:
        moveBit(pieces(side, piece), to, from);
        pos.board[from] = (int8_t)(sign * piece);
        break;
    case King: {
        moveBit(pieces(side, King), to, from);
        pos.board[from] = (int8_t)(sign * King);
        kingSquareField(side) = from;
        break;
    }
    case Pawn: {
        // After a promotion there is no pawn bit on to; this just sets the one on from, and the
        // promoted piece's own bit is cleared below.
        moveBit(pieces(side, Pawn), to, from);
        pos.board[from] = (int8_t)sign;
        int promotion = promotionPiece(m);
        if (isPieceType(promotion)) {
            nonPawnCount(side)--;
            typeCounts(side)[Pawn - 1]++;
            typeCounts(side)[promotion - 1]--;
            material(side) -= materialValue[promotion] - materialValue[Pawn];
            scoreMaterial(side) -= scoreValue[promotion] - scoreValue[Pawn];
            pieces(side, promotion) &= ~squareMask[to];
        }
        break;
    }
    default:
        break;
    }

    // Comes last because a victim on the target square would be erased by the clearing above.
    if (captured >= Pawn && captured <= Queen) restoreCaptured(side ^ 1, to, captured, isEnPassant(m));

    finishUnmake();
}

int takeBackLastMove() {
    MoveEntry last = position.moveHistory[position.ply - 1];
    // Must be read before unmaking, while the moved man still stands on the target. It holds for
    // promotions, which keep the colour, and for castling, where the target is the king's.
    int mover = position.board[toSquare(last.move)] > 0 ? White : Black;
    unmakeMove(last, mover);
    return mover;
}

void playGameMove(MoveEntry entry, int side) {
    makeMove(1, entry, side);
    // After White's e2-e4, index 2 holds 44 and is copied to index 1, while Black's entry becomes
    // -1. After a move that is no double step the copied value is -1 as well.
    position.epSquareWhite[1] = side == White ? position.epSquareWhite[2] : -1;
    position.epSquareBlack[1] = side == Black ? position.epSquareBlack[2] : -1;
}
