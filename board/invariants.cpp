// The record's invariants, computed afresh from the mailbox board and the
// history.
#include "board/invariants.h"

#include <cstdio>
#include <cstdlib>

#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"

// Recounts what the position record stores and names the first field that disagrees, or returns
// null when all agree. placementMismatch makes one pass over the board into local totals and only
// then compares, so when several fields are wrong the order of the comparisons decides which name
// comes back. enPassantMismatch derives the expected en-passant entry from the last move instead.
// Both only read the shared position; assertRecord turns a name from either into a message and an
// abort.
const char* placementMismatch() {
    Bitboard men[2][7] = {};
    int counts[2][5] = {};
    int total[2] = {0, 0}, nonPawn[2] = {0, 0}, material[2] = {0, 0}, scoreMaterial[2] = {0, 0};
    int kings[2] = {0, 0}, kingAt[2] = {-1, -1};
    uint64_t key = 0;
    Bitboard rot90 = 0, a1h8 = 0, a8h1 = 0;
    for (int s = 0; s < 64; s++) {
        int c = position.board[s];
        if (c == 0) continue;
        // Must come before the code is used as an index: men has room for types 0 to 6 only, and
        // the square maps and value tables are read next.
        if (c < -King || c > King) return "board";
        int side = c > 0 ? White : Black;
        int type = c > 0 ? c : -c;
        men[side][type] |= 1ULL << s;
        // Slot 0 is no piece type, so it gathers all men of the side for the occupancy
        // comparisons.
        men[side][0] |= 1ULL << s;
        key ^= pieceKey(c, s);
        rot90 |= 1ULL << rot90Map[s];
        a1h8 |= 1ULL << a1h8Map[s];
        a8h1 |= 1ULL << a8h1Map[s];
        if (type == King) {
            kings[side]++;
            kingAt[side] = s;
            // Kings stay out of the counts, totals and material; counts has five slots, and type -
            // 1 would be 5 for a king, one past the end.
            continue;
        }
        counts[side][type - 1]++;
        total[side]++;
        if (type != Pawn) nonPawn[side]++;
        material[side] += materialValue[type];
        scoreMaterial[side] += scoreValue[type];
    }
    const Position& p = position;
    // The key is the XOR of the piece-on-square keys alone, so side to move, castling rights and
    // en passant play no part in it.
    if (p.hashKey != key) return "hashKey";
    if (p.whiteOccupied != men[White][0] || p.blackOccupied != men[Black][0]) return "colour occupancy";
    if (p.occupied != (men[White][0] | men[Black][0]) || p.empty != ~p.occupied) return "occupied";
    if (p.occupiedRot90 != rot90 || p.occupiedA1H8 != a1h8 || p.occupiedA8H1 != a8h1) return "rotated occupancy";
    if (p.whitePawns != men[White][Pawn] || p.blackPawns != men[Black][Pawn]) return "pawns";
    if (p.whiteKnights != men[White][Knight] || p.blackKnights != men[Black][Knight]) return "knights";
    if (p.whiteBishops != men[White][Bishop] || p.blackBishops != men[Black][Bishop]) return "bishops";
    if (p.whiteRooks != men[White][Rook] || p.blackRooks != men[Black][Rook]) return "rooks";
    if (p.whiteQueens != men[White][Queen] || p.blackQueens != men[Black][Queen]) return "queens";
    if (p.whiteKing != men[White][King] || p.blackKing != men[Black][King]) return "kings";
    for (int t = 0; t < 5; t++)
        if (p.whiteCount[t] != counts[White][t] || p.blackCount[t] != counts[Black][t]) return "type counts";
    if (p.whiteTotalCount != total[White] || p.blackTotalCount != total[Black]) return "total counts";
    if (p.whiteNonPawnCount != nonPawn[White] || p.blackNonPawnCount != nonPawn[Black]) return "non-pawn counts";
    if (p.whiteMaterial != material[White] || p.blackMaterial != material[Black]) return "material";
    if (p.whiteScoreMaterial != scoreMaterial[White] || p.blackScoreMaterial != scoreMaterial[Black])
        return "score material";
    // With no king or two, the king square of that side means nothing.
    if (kings[White] == 1 && p.whiteKingSquare != kingAt[White]) return "whiteKingSquare";
    if (kings[Black] == 1 && p.blackKingSquare != kingAt[Black]) return "blackKingSquare";
    return nullptr;
}

const char* enPassantMismatch(int p, bool exact) {
    const Position& pos = position;
    // Without a move there is no moveHistory[ply - 1] to read. Note the two indices: pos.ply
    // counts into the history, p into the en-passant arrays.
    if (pos.ply <= 0 || p < 0 || p >= maxSearchPly) return nullptr;
    Move last = pos.moveHistory[pos.ply - 1].move;
    int from = fromSquare(last), to = toSquare(last);
    // The man that moved stands on the target square: its colour is the
    // mover's. White pawns move to lower squares.
    bool whiteMoved = pos.board[to] > 0;
    // For e2-e4, from is 52 and to is 36: the difference is 16 and the passed square is (52 + 36)
    // / 2 = 44, e3. Any other move expects -1.
    bool doubleStep = movedPiece(last) == Pawn && (whiteMoved ? from - to : to - from) == 16;
    int passed = doubleStep ? (from + to) / 2 : -1;
    int mover = whiteMoved ? pos.epSquareWhite[p] : pos.epSquareBlack[p];
    int other = whiteMoved ? pos.epSquareBlack[p] : pos.epSquareWhite[p];
    if (mover != passed) return whiteMoved ? "epSquareWhite" : "epSquareBlack";
    if (exact && other != -1) return whiteMoved ? "epSquareBlack" : "epSquareWhite";
    return nullptr;
}

void assertRecord(const char* mismatch, const char* where) {
    if (!mismatch) return;
    fprintf(stderr, "%s: the position record differs from a fresh setup in %s\n", where, mismatch);
    abort();
}
