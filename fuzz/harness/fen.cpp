// The developer tool's FEN reader. An accepted position is counted two
// plies deep and its legal moves are made and taken back one by one; a
// refused text must leave the position as it was.
#include <cstring>
#include <string>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/perft.h"
#include "fuzz/harness.h"
#include "fuzz/harness/support.h"

int fuzzFen(const uint8_t* data, size_t size) {
    FuzzScope scope;
    freshGame();
    std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    static GameState before;
    captureGameState(before);
    char error[256];
    error[0] = 0;
    bool loaded = loadFen(text.c_str(), error);
    checkBounds("FEN reader");
    if (!loaded) {
        FUZZ_CHECK(strlen(error) > 0 && strlen(error) < 128, "FEN refusal message");
        checkGameStateUnchanged(before, "refused FEN");
        checkDerivedFields("refused FEN");
        return 0;
    }
    checkAgainstRebuild("FEN position");
    FUZZ_CHECK(boardSane(), "FEN position has one king each and no pawn on an edge rank");
    FUZZ_CHECK(!inCheck(sideToMove ^ 1), "the side not to move is not in check");
    FUZZ_CHECK(position.ply == 0, "FEN position has no history");
    static GameState loadedState;
    captureGameState(loadedState);
    perft(2, 1, sideToMove);
    checkGameStateUnchanged(loadedState, "perft");
    checkMoveWalk(sideToMove, "moves of a FEN position");
    return 0;
}
