// bookc.bin from outside. Any 6144 bytes are valid keys, also degenerate
// ones (all equal, all zero) under which different positions share a key:
// the board, the table and the search must cope with such collisions.
#include <cstring>
#include <initializer_list>
#include <vector>

#include "board/keys.h"
#include "board/makemove.h"
#include "board/tables.h"
#include "book/bookdir.h"
#include "fuzz/harness.h"
#include "fuzz/harness/support.h"
#include "search/stats.h"
#include "search/think.h"
#include "search/ttable.h"

namespace {

const char* const searchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
};

bool inList(const MoveList& list, Move m) {
    for (int i = 0; i < list.count; i++)
        if (list.entries[i].move == m) return true;
    return false;
}

// A small fixed-depth search; its move must be legal and the position
// must be left as it was.
void searchOn(const char* fen) {
    setupKnownFen(fen);
    checkAgainstRebuild("position under the loaded keys");
    static GameState before;
    captureGameState(before);
    static MoveList legal;
    legalMoves(sideToMove, legal);
    clearTable();
    clearSearchState();
    think(sideToMove);
    checkGameStateUnchanged(before, "search under the loaded keys");
    checkDerivedFields("search under the loaded keys");
    checkBounds("search under the loaded keys");
    if (legal.count > 0) FUZZ_CHECK(inList(legal, pvRows[1][0].move), "searched move is legal");
    checkMoveWalk(sideToMove, "moves under the loaded keys");
}

}  // namespace

int fuzzKeyFile(const uint8_t* data, size_t size) {
    FuzzScope scope;
    freshGame();
    // A shorter file would stop the program at start-up by design; the bytes
    // are repeated up to the full length instead.
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() < (size_t)keyFileSize) {
        bytes.resize(keyFileSize);
        for (size_t i = size; i < (size_t)keyFileSize; i++) bytes[i] = size ? data[i % size] : 0;
    }
    writeScratchFile("bookc.bin", bytes.data(), bytes.size());
    FUZZ_CHECK(loadKeyFile(bookPath("bookc.bin")) == 1, "key file loads");
    // Key of type t, square s at byte 96 s + 16 (t - 1), White's first, then
    // Black's 8 bytes on.
    for (int s = 0; s < 64; s++)
        for (int t = 0; t < 6; t++)
            for (int side : {White, Black}) {
                int offset = 96 * s + 16 * t + (side == White ? 0 : 8);
                uint64_t key = 0;
                for (int b = 7; b >= 0; b--) key = (key << 8) | bytes[offset + b];
                FUZZ_CHECK(zobristKeys.key[side][t][s] == key, "key as in the file");
            }

    ThinkLimits savedLimits = thinkLimits;
    thinkLimits = ThinkLimits{2, false, false, false, true};
    for (const char* fen : searchPositions) searchOn(fen);
    thinkLimits = savedLimits;
    // The other targets run with the generated keys.
    freshGame();
    return 0;
}
