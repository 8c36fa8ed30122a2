// The position file of "loadpos": the placement and side-to-move fields of
// a FEN record, read character by character.
#include "board/attacks.h"
#include "frontend/editor.h"
#include "fuzz/harness.h"
#include "fuzz/harness/support.h"

int fuzzPositionFile(const uint8_t* data, size_t size) {
    FuzzScope scope;
    freshGame();
    // Start from a game in progress, so that a refused file must leave a
    // position with a history intact.
    setupKnownFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1");
    static GameState before;
    captureGameState(before);
    std::string name = writeScratchFile("position.txt", data, size);
    bool loaded = loadPosition(name.c_str());
    checkBounds("loadpos");
    if (!loaded) {
        checkGameStateUnchanged(before, "refused position file");
        return 0;
    }
    checkAgainstRebuild("loaded position");
    FUZZ_CHECK(boardSane(), "a loaded position has one king each and no pawn on an edge rank");
    FUZZ_CHECK(position.ply == 0 && position.castleFlags == 0 && position.fiftyCount == 0, "loaded position");
    for (int i = 0; i < maxSearchPly; i++)
        FUZZ_CHECK(position.epSquareWhite[i] == -1 && position.epSquareBlack[i] == -1, "loaded position");
    // The engine plays only when the side that has just moved is not in
    // check; then every legal move must make and unmake cleanly.
    if (positionIsSane()) checkMoveWalk(sideToMove, "moves of a loaded position");
    return 0;
}
