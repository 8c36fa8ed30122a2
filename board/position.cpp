// The global position record, its reset, and move text.
#include "board/position.h"

#include <cstring>

#include "board/castling.h"

// Both resets zero the calling thread's whole record, then restore what zero would misstate: the
// castling layout and the en-passant squares. Bitboards, counts and key stay zero until
// setupPosition() derives them from the board. sideToMove and scoreValue lie outside the record,
// so threads share them and no wipe touches them.
thread_local Position position;
int32_t sideToMove = White;
int32_t scoreValue[7] = {0, 100, 320, 330, 500, 900, 0};

static void clearEnPassant() {
    for (int i = 0; i < maxSearchPly; i++) {
        // Zero would mean a8, so the wipe alone cannot express "no square".
        position.epSquareWhite[i] = -1;
        position.epSquareBlack[i] = -1;
    }
}

void clearPosition() {
    memset(&position, 0, sizeof position);
    setStandardCastling();
    clearEnPassant();
}

void recountScoreMaterial() {
    Position& p = position;
    p.whiteScoreMaterial = p.blackScoreMaterial = 0;
    for (int t = Pawn; t <= Queen; t++) {
        // Counts start at pawns, hence t - 1; 8 pawns at 100 add 800.
        p.whiteScoreMaterial += p.whiteCount[t - 1] * scoreValue[t];
        p.blackScoreMaterial += p.blackCount[t - 1] * scoreValue[t];
    }
}

void resetPosition() {
    static const int8_t backRank[8] = {4, 2, 3, 5, 6, 3, 2, 4};
    memset(&position, 0, sizeof position);
    for (int f = 0; f < 8; f++) {
        position.board[A8 + f] = -backRank[f];
        position.board[A7 + f] = -1;
        position.board[A2 + f] = 1;
        position.board[A1 + f] = backRank[f];
    }
    position.whiteKingSquare = E1;
    position.blackKingSquare = E8;
    // Must follow the memset, since the layout lives inside the record.
    setStandardCastling();
    clearEnPassant();
    position.ply = 0;
}

void moveText(Move m, char* buffer, bool withPromotion) {
    static const char promotionLetters[] = "  nbrq";
    int from = fromSquare(m), to = castlingTextTarget(m);
    buffer[0] = (char)('a' + (from & 7));
    // Rows run down from rank 8: e2 is 52, row 6, giving '2'.
    buffer[1] = (char)('8' - (from >> 3));
    buffer[2] = (char)('a' + (to & 7));
    buffer[3] = (char)('8' - (to >> 3));
    int promotion = promotionPiece(m);
    // The range test also keeps the letter index within the string.
    if (withPromotion && promotion >= Knight && promotion <= Queen) {
        buffer[4] = promotionLetters[promotion];
        buffer[5] = 0;
    } else {
        buffer[4] = 0;
    }
}
