// A Polyglot book from outside (BookFile, -book): checked on loading, and
// when accepted, probed on a few positions; the second pass bends the keys
// of the entries onto those positions so that their moves and weights
// decide the choice.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/polyglot.h"
#include "fuzz/harness.h"
#include "fuzz/harness/support.h"

namespace {

// Checks that the loader accepts exactly the well-formed books, then that probing yields only
// legal moves. A one-time setup keeps a snapshot and the book key of four positions, and both
// rounds of probes start from these. The first round runs only if the raw input was accepted; the
// second builds a sorted book from its whole entries, so a refused input is still used. The loaded
// book and the best-move switch are global and are reset at the end.
const char* const probePositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
};
const int probeCount = sizeof probePositions / sizeof probePositions[0];

SavedGame* games;
// Runs parallel to games: keys[i] belongs to the position saved in games[i].
uint64_t keys[probeCount];

void prepare() {
    games = new SavedGame[probeCount];
    for (int i = 0; i < probeCount; i++) {
        freshGame();
        setupKnownFen(probePositions[i]);
        saveGame(games[i]);
        keys[i] = polyglotKey(sideToMove);
    }
}

bool inList(const MoveList& list, Move m) {
    for (int i = 0; i < list.count; i++)
        if (list.entries[i].move == m) return true;
    return false;
}

void probeAll() {
    for (int i = 0; i < probeCount; i++) {
        restoreGame(games[i]);
        // Fails if restoring a snapshot loses anything the key depends on; the bent entries would
        // then no longer match the board.
        FUZZ_CHECK(polyglotKey(sideToMove) == keys[i], "the key of a position");
        static MoveList legal, roots;
        legalMoves(sideToMove, legal);
        // Both selection modes are tried on each position, first with polyglotBestMove off, then
        // on.
        for (int best = 0; best < 2; best++) {
            polyglotBestMove = best == 1;
            roots = legal;
            MoveEntry chosen{};
            int missesBefore = position.bookMissCount;
            bool found = probeBook(sideToMove, roots, chosen);
            checkDerivedFields("polyglot probe");
            FUZZ_CHECK(position.bookMissCount <= missesBefore + 1, "book misses");
            for (int k = 0; k < roots.count; k++)
                FUZZ_CHECK(roots.entries[k].move == legal.entries[k].move, "probe keeps the root moves");
            if (!found) continue;
            FUZZ_CHECK(inList(legal, chosen.move), "book move is legal");
            FUZZ_CHECK(chosen.score >= 0 && chosen.score <= 100, "book move percentage");
            for (int k = 0; k < bookCandidateCount; k++)
                FUZZ_CHECK(inList(legal, bookCandidates[k].move), "book candidate is a legal move");
        }
        polyglotBestMove = false;
    }
}

// Puts the highest byte first, so value 0x0102 in two bytes gives 01 then 02.
std::string bigEndian(uint64_t value, int bytes) {
    std::string text;
    for (int i = bytes - 1; i >= 0; i--) text += (char)(value >> (8 * i));
    return text;
}

}  // namespace

int fuzzPolyglotBook(const uint8_t* data, size_t size) {
    FuzzScope scope;
    if (!games) prepare();
    freshGame();
    // A book still open from before would make the check that a refused book is inactive
    // meaningless.
    closePolyglotBook();

    std::string error;
    std::string name = writeScratchFile("book.bin", data, size);
    bool sorted = true;
    for (size_t i = 1; i < size / polyglotEntrySize; i++)
        if (decodePolyglotEntry(data + i * polyglotEntrySize).key <
            decodePolyglotEntry(data + (i - 1) * polyglotEntrySize).key)
            sorted = false;
    // Equal neighbouring keys count as sorted: 5, 5, 9 passes and 5, 9, 7 does not. An empty input
    // passes the loop but is ruled out here by its size.
    bool valid = size > 0 && size % polyglotEntrySize == 0 && sorted;
    bool loaded = loadPolyglotBook(name.c_str(), error);
    FUZZ_CHECK(loaded == valid, "a book is refused exactly when it is no book");
    FUZZ_CHECK(loaded == error.empty(), "a refusal says why");
    FUZZ_CHECK(polyglotBookActive() == loaded, "the refused book is not probed");
    if (loaded) probeAll();

    // The entries' keys bent onto the probe positions, in key order.
    std::vector<std::string> entries;
    for (size_t i = 0; i + polyglotEntrySize <= size; i += polyglotEntrySize) {
        PolyglotEntry e = decodePolyglotEntry(data + i);
        // Key 6 gives 6 % 4 = 2, the third probe position.
        uint64_t key = keys[e.key % probeCount];
        entries.push_back(bigEndian(key, 8) + std::string((const char*)data + i + 8, 8));
    }
    // Strings compare byte by byte as unsigned values, so with the big-endian key in front this
    // sorts by key; the other eight bytes only break ties.
    std::sort(entries.begin(), entries.end());
    std::string bent;
    for (const std::string& e : entries) bent += e;
    // Inputs shorter than one entry leave nothing to load.
    if (!bent.empty()) {
        name = writeScratchFile("bent.bin", bent.data(), bent.size());
        FUZZ_CHECK(loadPolyglotBook(name.c_str(), error), "a sorted book loads");
        probeAll();
    }
    closePolyglotBook();
    return 0;
}
