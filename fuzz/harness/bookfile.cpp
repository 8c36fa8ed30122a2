// book.bin from outside: loaded as it stands and probed, then once more with
// the keys of its records bent onto positions the probes reach, so that the
// weights, sides and counts of the input decide the weighted choice.
#include <algorithm>
#include <cstring>
#include <vector>

#include "board/makemove.h"
#include "book/book.h"
#include "fuzz/harness.h"
#include "fuzz/harness/support.h"
#include "search/stats.h"

namespace {

// Runs each input through two rounds of book probes on four fixed positions and compares the
// answers with the legal moves. A one-time setup stores a snapshot of each position and the keys
// of its child positions; each round restores the snapshots in turn and probes them three times.
// The first round uses the records as loaded from the file, the second a rewritten and sorted copy
// set directly in memory. Board and book are global, so each step relies on the state the one
// before it left.
const char* const probePositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
};
const int probeCount = sizeof probePositions / sizeof probePositions[0];

// Null until prepare has run, so it doubles as the flag for the one-time setup; the array is kept
// for later inputs.
SavedGame* games;
// The keys of the positions one legal move away from the probe positions.
std::vector<uint64_t> reachableKeys;

void prepare() {
    games = new SavedGame[probeCount];
    for (int i = 0; i < probeCount; i++) {
        freshGame();
        setupKnownFen(probePositions[i]);
        saveGame(games[i]);
        static MoveList list;
        legalMoves(sideToMove, list);
        for (int j = 0; j < list.count; j++) {
            makeMove(1, list.entries[j], sideToMove);
            // Keys are appended in probe order: the start position's 20 moves fill indexes 0 to
            // 19, so a record key of 25 is later bent onto the sixth move of the second position.
            reachableKeys.push_back(position.hashKey);
            unmakeMove(list.entries[j], sideToMove);
        }
    }
}

bool inList(const MoveList& list, Move m) {
    for (int i = 0; i < list.count; i++)
        if (list.entries[i].move == m) return true;
    return false;
}

void probeOn(const SavedGame& game) {
    restoreGame(game);
    int side = sideToMove;
    static GameState before;
    captureGameState(before);
    static MoveList legal, roots;
    legalMoves(side, legal);
    for (int attempt = 0; attempt < 3; attempt++) {
        // A new copy for each attempt keeps scores left by one probe out of the next, and legal
        // stays untouched for comparison.
        roots = legal;
        int missesBefore = position.bookMissCount;
        MoveEntry chosen{};
        bool found = probeBook(side, roots, chosen);
        checkGameStateUnchanged(before, "book probe");
        checkDerivedFields("book probe");
        FUZZ_CHECK(position.bookMissCount >= missesBefore && position.bookMissCount <= missesBefore + 1,
                   "book misses");
        for (int i = 0; i < roots.count; i++) {
            FUZZ_CHECK(roots.entries[i].move == legal.entries[i].move, "probe keeps the root moves");
            FUZZ_CHECK(roots.entries[i].score >= 0, "book weights");
        }
        const char* text = bookListText();
        FUZZ_CHECK(strncmp(text, "Book - ", 7) == 0, "book list text");
        if (!found) continue;
        FUZZ_CHECK(bookCandidateCount >= 1 && bookCandidateCount <= legal.count, "book candidates");
        int sum = 0;
        for (int i = 0; i < bookCandidateCount; i++) {
            int percent = bookCandidates[i].percent;
            FUZZ_CHECK(percent >= 0 && percent <= 100, "book percentage");
            if (i > 0) FUZZ_CHECK(bookCandidates[i - 1].percent >= percent, "book candidates sorted");
            FUZZ_CHECK(inList(legal, bookCandidates[i].move), "book candidate is a legal move");
            sum += percent;
        }
        // Shares may fall short of 100, as three of 33 give 99, but must not exceed it.
        FUZZ_CHECK(sum <= 100, "book percentages");
        FUZZ_CHECK(inList(legal, chosen.move), "book move is legal");
        FUZZ_CHECK(chosen.score >= 1 && chosen.score <= 100, "book move percentage");
    }
}

void probeAll() {
    for (int i = 0; i < probeCount; i++) probeOn(games[i]);
}

}  // namespace

int fuzzBookFile(const uint8_t* data, size_t size) {
    FuzzScope scope;
    // Must come before the keys are bent: an empty reachableKeys would make the modulo there
    // divide by zero.
    if (!games) prepare();
    freshGame();

    // As read from disk: whole records in file order, nothing checked.
    std::string name = writeScratchFile("book.bin", data, size);
    FUZZ_CHECK(loadBookFile(name.c_str()), "book file loads");
    // The division drops a partial record at the end of the input.
    int32_t n = (int32_t)(size / bookRecordSize);
    FUZZ_CHECK(bookLoaded && openingBook.recordCount == n, "every whole record is loaded");
    std::vector<BookPos> records;
    for (int32_t i = 0; i < n; i++) {
        BookPos r = decodeBookPos(data + (size_t)i * bookRecordSize);
        const BookPos& m = openingBook.records[i];
        FUZZ_CHECK(r.key == m.key && r.side == m.side && r.count == m.count, "record as on disk");
        records.push_back(r);
    }
    probeAll();

    // Keys with a zero high half name a reachable position; sorted as
    // book creation writes them.
    for (BookPos& r : records)
        if ((r.key >> 32) == 0) r.key = reachableKeys[(size_t)(r.key % reachableKeys.size())];
    // Bending breaks the key order, and several records may now share one key.
    std::sort(records.begin(), records.end(), [](const BookPos& a, const BookPos& b) { return a.key < b.key; });
    FUZZ_CHECK(setBookRecords(records.data(), (int32_t)records.size()), "book records set");
    for (const BookPos& r : records) {
        // With duplicate keys any of the matching records will do, so only the key is compared.
        const BookPos* found = findBookPos(r.key);
        FUZZ_CHECK(found && found->key == r.key, "every key of a sorted book is found");
    }
    probeAll();
    setBookRecords(nullptr, 0);
    return 0;
}
