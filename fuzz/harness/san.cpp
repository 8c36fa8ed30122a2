// The SAN reader on fixed positions that offer castling, en passant,
// promotions, checks and ambiguous men, for the side to move and the other
// side. An accepted move is played, the replies to it are walked, and it is
// taken back.
#include <cstddef>
#include <cstring>
#include <string>

#include "board/attacks.h"
#include "board/makemove.h"
#include "book/book.h"
#include "fuzz/harness.h"
#include "fuzz/harness/support.h"

namespace {

const char* const sanPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1",
    "4k3/8/1N4N1/R6R/8/1N3N2/r6r/4K3 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/R3K1R1 w Q - 0 1",
};
const int positionCount = sizeof sanPositions / sizeof sanPositions[0];

bool isCoordinateToken(const char* t) {
    return t[0] >= 'a' && t[0] <= 'h' && t[1] >= '1' && t[1] <= '8' && t[2] >= 'a' && t[2] <= 'h' &&
           t[3] >= '1' && t[3] <= '8';
}

bool inList(const MoveList& list, Move m) {
    for (int i = 0; i < list.count; i++)
        if (list.entries[i].move == m) return true;
    return false;
}

void readOn(const char* token, int side) {
    static GameState before;
    captureGameState(before);
    static MoveList legal;
    legalMoves(side, legal);
    MoveEntry entry = {0, 0};
    bool read = readSanMove(token, 1, side, &entry);
    checkGameStateUnchanged(before, "SAN reader left the position changed");
    checkDerivedFields("SAN reader");
    if (!read) return;

    Move m = entry.move;
    // The written forms only ever name a legal move of the list; the
    // coordinate form names the squares it was given.
    if (!isCoordinateToken(token)) {
        FUZZ_CHECK(inList(legal, m), "SAN move is a legal move");
    } else {
        FUZZ_CHECK(fromSquare(m) == 8 * ('8' - token[1]) + (token[0] - 'a'), "coordinate move squares");
        FUZZ_CHECK(toSquare(m) == 8 * ('8' - token[3]) + (token[2] - 'a'), "coordinate move squares");
    }
    int code = position.board[fromSquare(m)];
    FUZZ_CHECK(code != 0 && (code > 0) == (side == White), "the mover's own man");
    FUZZ_CHECK(movedPiece(m) == (code > 0 ? code : -code), "the moved piece");

    makeMove(1, entry, side);
    checkDerivedFields("SAN move played");
    checkBounds("SAN move played");
    FUZZ_CHECK(boardSane(), "SAN move keeps one king each and no pawn on an edge rank");
    FUZZ_CHECK(!inCheck(side), "SAN move leaves the mover's king safe");
    checkMoveWalk(side ^ 1, "replies to a SAN move", 2);
    unmakeMove(entry, side);
    checkGameStateUnchanged(before, "SAN move taken back");
    checkDerivedFields("SAN move taken back");
}

}  // namespace

int fuzzSanMove(const uint8_t* data, size_t size) {
    FuzzScope scope;
    static SavedGame* games = nullptr;
    if (!games) {
        games = new SavedGame[positionCount];
        for (int i = 0; i < positionCount; i++) {
            freshGame();
            setupKnownFen(sanPositions[i]);
            saveGame(games[i]);
        }
    }
    // The reader is given C strings: the token ends at the first NUL.
    std::string token(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    freshGame();
    for (int i = 0; i < positionCount; i++) {
        restoreGame(games[i]);
        readOn(token.c_str(), White);
        readOn(token.c_str(), Black);
    }
    return 0;
}
