// Replaying a principal-variation row on the board to find how much of it
// can be played. Every move is matched against the legal moves of the
// position it is played in, made at search ply 1 like a game move, and all
// of it is taken back at the end.
#include "search/pvline.h"

#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"

namespace {

// What the replay writes beyond what unmakeMove restores: index 1 and 2 of
// the en-passant arrays and the history slots from the current ply on.
struct ReplayScratch {
    int32_t epWhite[3], epBlack[3];
    int first, count;
    MoveEntry moves[maxSearchPly + 1];
    int32_t castles[maxSearchPly + 1];
    int32_t fifties[maxSearchPly + 1];
    uint64_t keys[maxSearchPly + 1];
};

void save(ReplayScratch& s, int count) {
    memcpy(s.epWhite, position.epSquareWhite, sizeof s.epWhite);
    memcpy(s.epBlack, position.epSquareBlack, sizeof s.epBlack);
    s.first = position.ply;
    s.count = count;
    for (int i = 0; i < count; i++) {
        s.moves[i] = position.moveHistory[s.first + i];
        s.castles[i] = position.castleHistory[s.first + i];
        s.fifties[i] = position.fiftyHistory[s.first + i];
        s.keys[i] = position.keyHistory[s.first + i];
    }
}

void restore(const ReplayScratch& s) {
    memcpy(position.epSquareWhite, s.epWhite, sizeof s.epWhite);
    memcpy(position.epSquareBlack, s.epBlack, sizeof s.epBlack);
    for (int i = 0; i < s.count; i++) {
        position.moveHistory[s.first + i] = s.moves[i];
        position.castleHistory[s.first + i] = s.castles[i];
        position.fiftyHistory[s.first + i] = s.fifties[i];
        position.keyHistory[s.first + i] = s.keys[i];
    }
}

// The legal move of `side` with the squares and promotion of m, or null.
const MoveEntry* findLegal(Move m, int side, MoveList& legal) {
    generateLegalMoves(1, side, legal);
    for (int i = 0; i < legal.count; i++) {
        Move candidate = legal.entries[i].move;
        if (fromSquare(candidate) == fromSquare(m) && toSquare(candidate) == toSquare(m) &&
            promotionPiece(candidate) == promotionPiece(m))
            return &legal.entries[i];
    }
    return nullptr;
}

}  // namespace

int playablePrefix(const MoveEntry* line, int count, int side, bool* mated) {
    if (count > maxSearchPly + 1) count = maxSearchPly + 1;
    if (count > historySize - position.ply) count = historySize - position.ply;
    if (count <= 0) return 0;
    static ReplayScratch scratch;
    static MoveList legal;
    static MoveEntry played[maxSearchPly + 1];
    save(scratch, count);
    int n = 0;
    for (; n < count; n++) {
        const MoveEntry* entry = findLegal(line[n].move, side, legal);
        if (!entry) break;
        played[n] = *entry;
        // As a game move: index 1 then tells the next mover's generator the
        // en-passant square of this move, and nothing older.
        makeMove(1, played[n], side);
        position.epSquareWhite[1] = side == White ? position.epSquareWhite[2] : -1;
        position.epSquareBlack[1] = side == Black ? position.epSquareBlack[2] : -1;
        side = 1 - side;
    }
    if (mated) {
        generateLegalMoves(1, side, legal);
        *mated = legal.count == 0 && inCheck(side);
    }
    for (int i = n - 1; i >= 0; i--) {
        side = 1 - side;
        unmakeMove(played[i], side);
    }
    restore(scratch);
    return n;
}

void playableLineText(const MoveEntry* line, int count, int side, char* text, int size) {
    int n = playablePrefix(line, count, side);
    int length = 0;
    text[0] = 0;
    for (int i = 0; i < n && length + 7 <= size; i++) {
        moveText(line[i].move, text + length, true);
        length += (int)strlen(text + length);
        text[length++] = ' ';
        text[length] = 0;
    }
}
