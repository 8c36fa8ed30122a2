// Transposition table: size arithmetic and its three lines, probe rules by
// bound, mate-score adjustment, replacement by depth, collision counting and
// the separation of the two sides to move.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "search/stats.h"
#include "search/ttable.h"
#include "support/frontend_harness.h"
#include "support/table_suite.h"

namespace {

struct SizeCase {
    int sizeMb;
    const char* lines;
};

// A request is rounded down to a power of two, so 48 prints the same as 32, and 3 the same as 2
// would. The position count covers both sides' arrays but the mask only one: 1 MB holds 65536
// entries of 16 bytes, 32768 per side, hence mask 0x7fff.
TEST(TableSize, PrintsThePowerOfTwoBelowTheRequest) {
    const SizeCase cases[] = {
        {32, "Tranposition: 2097152 positions\nHash table size: 32768k\nMask: 0xfffff\n"},
        {48, "Tranposition: 2097152 positions\nHash table size: 32768k\nMask: 0xfffff\n"},
        {64, "Tranposition: 4194304 positions\nHash table size: 65536k\nMask: 0x1fffff\n"},
        {1, "Tranposition: 65536 positions\nHash table size: 1024k\nMask: 0x7fff\n"},
        {3, "Tranposition: 131072 positions\nHash table size: 2048k\nMask: 0xffff\n"},
    };
    for (const SizeCase& c : cases) {
        bool made = false;
        std::string out = captureStdout([&] { made = createTable(c.sizeMb); });
        EXPECT_TRUE(made) << c.sizeMb;
        EXPECT_EQ(out, c.lines) << c.sizeMb;
        EXPECT_EQ(transpositionTable.indexMask, transpositionTable.entryCount - 1);
        // Frees the table before the next size is made, and leaves none behind for the refusal
        // test, which expects a null whiteTable.
        destroyTable();
    }
}

TEST(TableSize, RefusesSizesThatGiveNoTable) {
    for (int size : {0, -1, 4096, 8192, 4097}) {
        // Starts as true, so the false checked below must come from createTable.
        bool made = true;
        std::string out = captureStdout([&] { made = createTable(size); });
        EXPECT_FALSE(made) << size;
        EXPECT_EQ(out, "") << size;
        EXPECT_EQ(transpositionTable.whiteTable, nullptr);
    }
}

// The process's mapped memory in KiB (Linux), 0 when it cannot be read.
long mappedKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    return 0;
}

// A GUI may send the hash size before every game: each new table must give
// the last one's memory back, not leave it in the heap beside other blocks.
TEST(TableSize, MakingTheTableAgainKeepsTheMemoryOfOne) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer holds freed memory back on purpose";
#endif
    std::vector<std::string> between;   // other blocks made between the tables
    // The default size first, as at start-up: the allocator, having seen
    // its blocks freed, serves blocks of that size from the heap from then on.
    captureStdout([] { ASSERT_TRUE(createTable(32)); });
    captureStdout([] { ASSERT_TRUE(createTable(16)); });
    long before = mappedKib();
    if (before == 0) GTEST_SKIP() << "no /proc/self/status";
    for (int game = 0; game < 40; game++) {
        captureStdout([] { ASSERT_TRUE(createTable(16)); });
        between.push_back(std::string(100000, 'x'));
    }
    long grown = mappedKib() - before;
    destroyTable();
    // Forty tables of 16 MiB (two halves of 8) and 4 MB of other blocks.
    EXPECT_LT(grown, 24 * 1024) << "KiB";
}

class TableTest : public TableSuite<1> {
protected:
    // Each test starts with an empty table and zeroed counters. The sentinel in hashMoveSlot[4],
    // the ply the probes use, shows afterwards whether a probe wrote there.
    void SetUp() override {
        clearTable();
        searchStats = SearchStats{};
        // Store and probe take no key argument and work on position.hashKey, so a test changes
        // position by assigning this field.
        position.hashKey = keyA;
        position.hashMoveSlot[4] = MoveEntry{sentinel, 5};
    }

    // Two keys that share a slot, and one move to recognise.
    static constexpr uint64_t keyA = 0x123456789ABCDEF0ull;
    // Adding 2^32 leaves the low 32 bits alone, and the slot index is masked out of those. Both
    // keys therefore meet in one slot, and only a key comparison can tell them apart.
    static constexpr uint64_t keyB = keyA + 0x100000000ull;
    static constexpr Move sentinel = 0x1234;
    static const Move stored;

    static ProbeResult probeAt(int side, int depth, int alpha, int beta, int ply, int* score) {
        return probe(side, depth, alpha, beta, ply, score);
    }
};
// Squares count from a8, so 52 to 36 is e2 to e4: (8 - 2) * 8 + 4 = 52.
const Move TableTest::stored = buildMove(52, 36, Pawn);

// An entry of depth 3 cannot answer a request for depth 4. The untouched sentinel, move and score,
// shows that this miss leaves the remembered move alone.
TEST_F(TableTest, ShallowerEntryIsNoHit) {
    storeResult(White, 3, 55, 0, stored);
    int score = 0;
    EXPECT_EQ(probeAt(White, 4, -100, 100, 4, &score), ProbeMiss);
    EXPECT_EQ(searchStats.ttHits, 0);
    EXPECT_EQ(position.hashMoveSlot[4].move, sentinel);
    EXPECT_EQ(position.hashMoveSlot[4].score, 5);
}

// Depth 6 is more than enough for the depth 1 asked, so only the differing key can cause the miss.
TEST_F(TableTest, OtherKeyInTheSlotIsNoHit) {
    storeResult(White, 6, 55, 0, stored);
    position.hashKey = keyB;
    int score = 0;
    EXPECT_EQ(probeAt(White, 1, -100, 100, 4, &score), ProbeMiss);
    EXPECT_EQ(searchStats.ttHits, 0);
}

// The score 55 lies above the node alpha 0 and is stored as exact. It is returned although the
// probe window 60 to 100 does not contain it, since an exact score needs no window test.
TEST_F(TableTest, ExactHitReturnsScoreAndRemembersMove) {
    storeResult(White, 5, 55, 0, stored);
    int score = 0;
    EXPECT_EQ(probeAt(White, 5, 60, 100, 4, &score), ProbeScore);
    EXPECT_EQ(score, 55);
    EXPECT_EQ(searchStats.ttHits, 1);
    EXPECT_EQ(position.hashMoveSlot[4].move, stored);
    EXPECT_EQ(position.hashMoveSlot[4].score, 0);
}

struct MateCase {
    int storedScore;
    int nodeAlpha;   // below the score: exact, above: upper bound
    int expected;
};

// At ply 4 a mate score moves 3 toward zero, so 29990 comes back as 29987. The range starts at
// 29900 inclusive; 29899 is left as it is. The negative cases use alpha -30000 so that they too
// are stored as exact.
TEST_F(TableTest, ExactMateScoresMoveTowardZeroAtPly4) {
    const MateCase cases[] = {
        {29990, 0, 29987},
        {-29990, -30000, -29987},
        {29900, 0, 29897},
        {29899, 0, 29899},   // not a mate score
        {-29899, -30000, -29899},
    };
    for (const MateCase& c : cases) {
        clearTable();
        storeResult(White, 5, c.storedScore, c.nodeAlpha, stored);
        int score = 0;
        ASSERT_EQ(probeAt(White, 5, -32767, 32767, 4, &score), ProbeScore) << c.storedScore;
        EXPECT_EQ(score, c.expected) << c.storedScore;
    }
}

// Both bounds lie outside the window and end the node, but they skip the adjustment made for exact
// scores: 29990 stays 29990 and does not become 29987.
TEST_F(TableTest, BoundedMateScoresAreReturnedUnchanged) {
    int score = 0;
    storeCutoff(White, 5, 29990);   // lower bound
    EXPECT_EQ(probeAt(White, 5, -100, 100, 4, &score), ProbeScore);
    EXPECT_EQ(score, 29990);

    clearTable();
    storeResult(White, 5, -29990, 0, stored);   // upper bound: not above alpha
    EXPECT_EQ(probeAt(White, 5, -100, 100, 4, &score), ProbeScore);
    EXPECT_EQ(score, -29990);
}

struct BoundCase {
    int bound;   // BoundUpper or BoundLower
    int score, alpha, beta;
    ProbeResult expected;
};

// An upper bound of 20 settles a node with alpha 20, but with alpha 19 the true value could still
// be 20 and the search must go on. That case gives ProbeNoNull, which still counts as a hit.
TEST_F(TableTest, BoundsEndTheNodeOnlyOutsideTheWindow) {
    const BoundCase cases[] = {
        {BoundUpper, 20, 20, 50, ProbeScore},    // alpha >= score
        {BoundUpper, 20, 30, 50, ProbeScore},
        {BoundUpper, 20, 19, 50, ProbeNoNull},
        {BoundLower, 50, 0, 50, ProbeScore},     // score >= beta
        {BoundLower, 50, 0, 40, ProbeScore},
        {BoundLower, 50, 0, 51, ProbeNoNull},
    };
    for (const BoundCase& c : cases) {
        clearTable();
        searchStats.ttHits = 0;
        if (c.bound == BoundLower) {
            storeCutoff(Black, 4, c.score);
        } else {
            // Passing the score as its own node alpha makes the entry an upper bound, because only
            // a score above alpha is exact.
            storeResult(Black, 4, c.score, c.score, stored);
        }
        int score = 12345;
        EXPECT_EQ(probeAt(Black, 4, c.alpha, c.beta, 4, &score), c.expected)
            << c.bound << " " << c.score << " " << c.alpha << " " << c.beta;
        if (c.expected == ProbeScore) {
            EXPECT_EQ(score, c.score);
        }
        EXPECT_EQ(searchStats.ttHits, 1);
    }
}

// Reads the packed entry directly, since a probe does not report the bound. Score 30 is exact over
// alpha 29 and an upper bound over alpha 30.
TEST_F(TableTest, ResultStoreBoundFollowsNodeAlpha) {
    storeResult(White, 2, 30, 29, stored);
    uint64_t d = transpositionTable.whiteTable[keyA & (uint32_t)transpositionTable.indexMask].data;
    EXPECT_EQ(entryBound(d), BoundExact);
    clearTable();
    storeResult(White, 2, 30, 30, stored);
    d = transpositionTable.whiteTable[keyA & (uint32_t)transpositionTable.indexMask].data;
    EXPECT_EQ(entryBound(d), BoundUpper);
    EXPECT_EQ(entryScore(d), 30);
    EXPECT_EQ(entryMove(d), stored);
    EXPECT_EQ(entryDepth(d), 2);
}

// A hit writes the move slot even when the entry has no move, so the sentinel gives way to 0.
TEST_F(TableTest, CutoffEntriesCarryNoMove) {
    storeCutoff(White, 3, 400);
    int score = 0;
    EXPECT_EQ(probeAt(White, 3, -100, 100, 4, &score), ProbeScore);
    EXPECT_EQ(position.hashMoveSlot[4].move, 0u);
}

// The depth 6 entry survives two depth 5 stores from the other key in its slot. Only the refused
// cutoff raises ttCollisions, so the count stays at 1 after the result store.
TEST_F(TableTest, DeeperEntryOfAnotherPositionIsKept) {
    storeResult(White, 6, 77, 0, stored);   // keyA, depth 6
    position.hashKey = keyB;

    storeCutoff(White, 5, 300);
    EXPECT_EQ(searchStats.ttCollisions, 1);
    storeResult(White, 5, 300, 0, stored);
    EXPECT_EQ(searchStats.ttCollisions, 1);   // result stores keep silently

    position.hashKey = keyA;
    int score = 0;
    EXPECT_EQ(probeAt(White, 6, -100, 100, 4, &score), ProbeScore);
    EXPECT_EQ(score, 77);
}

// At equal depth the two stores differ: the result for keyB is dropped, so its probe misses, while
// the cutoff takes the slot without counting a collision.
TEST_F(TableTest, EqualDepthIsReplacedByCutoffKeptByResult) {
    storeResult(White, 5, 77, 0, stored);
    position.hashKey = keyB;
    storeResult(White, 5, 11, 0, stored);
    int score = 0;
    EXPECT_EQ(probeAt(White, 5, -100, 100, 4, &score), ProbeMiss);

    storeCutoff(White, 5, 300);
    EXPECT_EQ(searchStats.ttCollisions, 0);
    EXPECT_EQ(probeAt(White, 5, -100, 100, 4, &score), ProbeScore);
    EXPECT_EQ(score, 300);
}

TEST_F(TableTest, SidesNeverShareASlot) {
    storeResult(White, 5, 55, 0, stored);
    int score = 0;
    EXPECT_EQ(probeAt(Black, 1, -100, 100, 4, &score), ProbeMiss);

    storeCutoff(Black, 7, -900);   // same key, other side: no collision
    EXPECT_EQ(searchStats.ttCollisions, 0);
    EXPECT_EQ(probeAt(White, 5, -100, 100, 4, &score), ProbeScore);
    EXPECT_EQ(score, 55);
    // The entry is a lower bound of -900, so beta must be at or below that for a score to come
    // back; -950 is.
    EXPECT_EQ(probeAt(Black, 7, -1000, -950, 4, &score), ProbeScore);
    EXPECT_EQ(score, -900);
}

TEST_F(TableTest, ClearEmptiesBothArrays) {
    storeResult(White, 5, 55, 0, stored);
    storeResult(Black, 5, 55, 0, stored);
    clearTable();
    int score = 0;
    EXPECT_EQ(probeAt(White, 1, -100, 100, 4, &score), ProbeMiss);
    EXPECT_EQ(probeAt(Black, 1, -100, 100, 4, &score), ProbeMiss);
}

// After a clear every slot behaves as if zero-filled: an old entry is no hit
// and blocks no store, whatever its depth, and this holds even after so many
// clears that the generation numbering has come round to the old entry's.
TEST_F(TableTest, ClearedEntriesReadAsEmptyAfterAnyNumberOfClears) {
    // indexMask + 1 is the number of entries per side, so the last two rounds clear one time fewer
    // than that and exactly that often.
    for (int clears : {1, 2, transpositionTable.indexMask, transpositionTable.indexMask + 1}) {
        SCOPED_TRACE(clears);
        clearTable();
        searchStats = SearchStats{};
        position.hashKey = keyA;
        // Depth 30 exceeds every later depth here, so an entry that outlived the clears would
        // answer the depth 1 probes or block the depth 1 stores.
        storeResult(White, 30, 55, 0, stored);
        storeCutoff(Black, 30, 70);
        for (int i = 0; i < clears; i++) clearTable();
        int score = 0;
        EXPECT_EQ(probeAt(White, 1, -100, 100, 4, &score), ProbeMiss);
        EXPECT_EQ(probeAt(Black, 1, -100, 100, 4, &score), ProbeMiss);
        EXPECT_EQ(searchStats.ttHits, 0);

        // A shallow cutoff store replaces silently, a shallow result store too.
        position.hashKey = keyB;
        storeCutoff(White, 1, 300);
        storeResult(Black, 1, 20, 0, stored);
        EXPECT_EQ(searchStats.ttCollisions, 0);
        EXPECT_EQ(probeAt(White, 1, -100, 100, 4, &score), ProbeScore);
        EXPECT_EQ(score, 300);
        EXPECT_EQ(probeAt(Black, 1, -100, 100, 4, &score), ProbeScore);
        EXPECT_EQ(score, 20);
    }
}

// Uses values at the edge of their fields: 4095 fills 12 bits and -32768 is the lowest signed
// 16-bit number. Bits 60 and 63 must stay clear even so. A score beyond 16 bits wraps: 40000 reads
// back as -25536.
TEST(TableEntry, PackingKeepsEveryField) {
    Move m = buildMove(12, 4, Pawn, Rook, Queen);
    uint64_t d = packEntry(4095, m, -32768, BoundLower);
    EXPECT_EQ(entryDepth(d), 4095);
    EXPECT_EQ(entryMove(d), m);
    EXPECT_EQ(entryScore(d), -32768);
    EXPECT_EQ(entryBound(d), BoundLower);
    EXPECT_EQ(d & (1ull << 60), 0u);
    EXPECT_EQ(d & (1ull << 63), 0u);
    EXPECT_EQ(entryScore(packEntry(1, 0, 40000, BoundExact)), 40000 - 65536);
}

}  // namespace
