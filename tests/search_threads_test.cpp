// The parallel search: many threads still play legal moves and sound mates,
// the counts are summed, only the main thread prints, and the shared table
// never hands a thread a move from a torn entry.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/counters.h"
#include "search/picker.h"
#include "search/stats.h"
#include "search/strength.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "support/frontend_harness.h"
#include "support/table_suite.h"

namespace {

// The sanitizer builds search many times slower: the same checks on less work.
#ifdef ORVEK_SANITIZED_BUILD
const int workScale = 0;
#else
const int workScale = 1;
#endif
const int shallow = 4 + 2 * workScale, deep = 5 + 2 * workScale;

std::string text(Move m) {
    char buffer[8];
    moveText(m, buffer, true);
    return buffer;
}

bool legalHere(Move m, int side) {
    MoveList list;
    generateLegalMoves(1, side, list);
    for (int i = 0; i < list.count; i++)
        if (list.entries[i].move == m) return true;
    return false;
}

class ThreadsTest : public TableSuite<8> {
protected:
    void SetUp() override {
        prepareFrontEnd();
        thinkLimits = ThinkLimits{0, false, false, false, true};
    }
    void TearDown() override {
        setSearchThreads(1);
        thinkLimits = ThinkLimits{0, false, false, false, true};
    }

    int search(const char* fen, int threads, int depth) {
        setupFen(fen);
        clearTable();
        clearSearchState();
        EXPECT_EQ(setSearchThreads(threads), threads);
        thinkLimits.threads = threads;
        thinkLimits.maxDepth = depth;
        return think(sideToMove);
    }
};

struct Case {
    const char* fen;
    const char* mate;   // the mating move, or "" when no shallow search must find one
    int fastestMate;    // plies of the shortest mate when one exists but lies deep, else 0
                        // (a helper may find it: then only a mate for the side that has one is asked)
};

const Case cases[] = {
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7", 0},
    {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", "d5f6", 0},
    {"3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "d8d1", 0},
    {"r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7", "", 0},
    {"8/8/4k3/8/2pP4/8/5K2/8 b - d3 0 1", "", 0},
    {"8/P7/8/8/8/8/6k1/4K3 w - - 0 1", "", 9},  // a8=Q mates in five; helpers may see it
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "", 0},
};

TEST_F(ThreadsTest, ManyThreadsPlayLegalMovesAndSoundMates) {
    for (int threads : {2, 4, 7}) {
        if (!workScale && threads == 7) continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.fen) + " with " + std::to_string(threads) + " threads");
            int score = search(c.fen, threads, shallow);
            Move m = pvRows[1][0].move;
            ASSERT_TRUE(legalHere(m, sideToMove)) << text(m);
            if (*c.mate) {
                EXPECT_EQ(text(m), c.mate);
                EXPECT_GE(score, 29950);
            } else if (c.fastestMate && score >= 29950) {
                // Sound: the side to move has a mate. Its distance is not in
                // the classic score, where every mate scores 30000 and only an
                // exact table hit moves it toward zero, by the ply of the hit;
                // with helpers that ply varies (29993 was seen here, with the
                // mate nine plies deep).
            } else {
                EXPECT_LT(score, 29950);
                EXPECT_GT(score, -29950);
            }
        }
    }
}

TEST_F(ThreadsTest, NodeCountsAreSummedOverTheThreads) {
    search(cases[3].fen, 4, deep);
    uint32_t own = (uint32_t)searchStats.nodeCount, all = (uint32_t)totalNodes();
    EXPECT_GT(own, 0u);
    EXPECT_GT(all, own) << "the helpers searched nothing";
    // A later search alone counts its own nodes only.
    search(cases[3].fen, 1, 4);
    EXPECT_EQ(totalNodes(), searchStats.nodeCount);
}

TEST_F(ThreadsTest, OneThreadSearchesAsBefore) {
    // The pool may hold helpers; a search asking for one thread wakes none.
    setSearchThreads(4);
    int alone = search(cases[3].fen, 1, 5);
    Move move = pvRows[1][0].move;
    int32_t nodes = searchStats.nodeCount;
    setSearchThreads(1);
    EXPECT_EQ(search(cases[3].fen, 1, 5), alone);
    EXPECT_EQ(pvRows[1][0].move, move);
    EXPECT_EQ(searchStats.nodeCount, nodes);
}

TEST_F(ThreadsTest, OnlyTheMainThreadPrints) {
    setupFen(cases[3].fen);
    clearTable();
    clearSearchState();
    setSearchThreads(4);
    thinkLimits = ThinkLimits{deep, false, false, false, false};
    thinkLimits.threads = 4;
    std::string out = captureStdout([] { think(sideToMove); });
    // Console lines "\r [d] (k/n)": one thread's iterations in order. A
    // helper's line would break the order (the helpers stagger their depths)
    // or show a depth the main thread never reached.
    std::regex line("\r \\[(\\d+)\\] \\(");
    int last = 0, lines = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
        int d = std::stoi((*it)[1]);
        EXPECT_GE(d, last) << out;
        EXPECT_LE(d, deep);
        last = d;
        lines++;
    }
    EXPECT_GT(lines, deep);
}

TEST_F(ThreadsTest, ThreadCountIsClamped) {
    EXPECT_EQ(setSearchThreads(0), 1);
    EXPECT_EQ(setSearchThreads(3), 3);
    EXPECT_EQ(searchThreadCount(), 3);
    EXPECT_EQ(setSearchThreads(1), 1);
}

// A level is a depth and a node count drawn for one thread: it searches alone.
TEST(ThreadsLevel, ALevelSearchesAlone) {
    StrengthSetting saved = strength;
    ThinkLimits limits{0, false, false, false, true};
    limits.threads = 4;
    strength = StrengthSetting{false, 1200};
    applyStrength(limits);
    EXPECT_EQ(limits.threads, 4);
    strength = StrengthSetting{true, 1200};
    applyStrength(limits);
    EXPECT_EQ(limits.threads, 1);
    strength = saved;
}

// Games of random legal moves from `start`, played in this thread's own
// position record (a copy: setting a position up writes shared tables).
std::vector<std::vector<Move>> randomGames(const Position& start, unsigned seed, int games, int plies) {
    std::mt19937 random(seed);
    std::vector<std::vector<Move>> all;
    for (int g = 0; g < games; g++) {
        position = start;
        int side = White;
        std::vector<Move> moves;
        for (int p = 1; p <= plies; p++) {
            MoveList list;
            generateLegalMoves(p, side, list);
            if (list.count == 0) break;
            MoveEntry e = list.entries[random() % list.count];
            makeMove(p, e, side);
            moves.push_back(e.move);
            side = !side;
        }
        all.push_back(moves);
    }
    return all;
}

// Plays moves from `start`; returns the side to move.
int replay(const Position& start, const std::vector<Move>& moves) {
    position = start;
    int side = White;
    for (size_t p = 0; p < moves.size(); p++) {
        MoveList list;
        generateLegalMoves((int)p + 1, side, list);
        for (int i = 0; i < list.count; i++)
            if (list.entries[i].move == moves[p]) makeMove((int)p + 1, list.entries[i], side);
        side = !side;
    }
    return side;
}

// Threads store and probe positions that share table slots, each storing
// its own positions' legal moves. Whatever interleaving of the two words of
// an entry the threads produce, a probe returns a move legal in the probing
// thread's position, or none.
TEST_F(ThreadsTest, TableEntriesStayWholeUnderManyThreads) {
    // A small table, so that the positions of different threads meet in the
    // same slots.
    captureStdout([] { ASSERT_TRUE(createTable(1)); });
    clearTable();
    setupFen(cases[6].fen);
    auto start = std::make_unique<Position>(position);
    const int threadCount = 8, rounds = workScale ? 3000 : 150;
    std::atomic<int> badMoves{0}, probes{0}, found{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; t++) {
        threads.emplace_back([&, t] {
            auto games = randomGames(*start, 1000u + (unsigned)t, 40, 24);
            std::mt19937 random(7u * (unsigned)t + 1);
            for (int r = 0; r < rounds; r++) {
                const auto& game = games[random() % games.size()];
                std::vector<Move> prefix(game.begin(), game.begin() + (long)(random() % (game.size() + 1)));
                int side = replay(*start, prefix);
                MoveList legal;
                generateLegalMoves(1, side, legal);
                if (legal.count == 0) continue;
                Move mine = legal.entries[random() % legal.count].move;
                int depth = 1 + (int)(random() % 20);
                storeResult(side, depth, 10, 0, mine);
                for (int k = 0; k < 4; k++) {
                    Move m = tableMove(side);
                    probes++;
                    if (m == 0) continue;
                    found++;
                    if (!legalHere(m, side)) badMoves++;
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(badMoves.load(), 0);
    EXPECT_GT(found.load(), probes.load() / 4) << "the probes found too little to prove anything";
    captureStdout([] { ASSERT_TRUE(createTable(8)); });
}

// The two words of an entry written by two different stores, as a probe may
// see them while another thread stores into the slot: a miss, not the other
// position's move.
TEST_F(ThreadsTest, TornEntryReadsAsAMiss) {
    captureStdout([] { ASSERT_TRUE(createTable(1)); });
    clearTable();
    setupFen(cases[6].fen);
    Position start = position;
    // Two positions, White to move in both, that share a slot.
    auto games = randomGames(start, 5, 400, 16);
    std::vector<std::pair<std::vector<Move>, uint64_t>> seen;
    std::vector<Move> first, second;
    const uint64_t mask = (uint32_t)transpositionTable.indexMask;
    for (const auto& game : games) {
        for (size_t n = 0; n + 1 < game.size() && second.empty(); n += 2) {
            std::vector<Move> prefix(game.begin(), game.begin() + (long)n + 2);
            replay(start, prefix);
            for (const auto& other : seen)
                if ((other.second & mask) == (position.hashKey & mask) && other.second != position.hashKey) {
                    first = other.first;
                    second = prefix;
                }
            seen.push_back({prefix, position.hashKey});
        }
    }
    ASSERT_FALSE(second.empty());
    replay(start, first);
    MoveList legal;
    generateLegalMoves(1, White, legal);
    Move firstMove = legal.entries[0].move;
    storeResult(White, 5, 10, 0, firstMove);
    HashEntry& slot = transpositionTable.whiteTable[position.hashKey & mask];
    uint64_t firstData = slot.data;
    ASSERT_EQ(tableMove(White), firstMove);

    replay(start, second);
    generateLegalMoves(1, White, legal);
    storeResult(White, 9, 20, 0, legal.entries[legal.count - 1].move);
    uint64_t secondData = slot.data;
    slot.data = firstData;   // the first store's data under the second's key word
    EXPECT_EQ(tableMove(White), 0u);
    replay(start, first);
    EXPECT_EQ(tableMove(White), 0u);
    slot.data = secondData;   // whole again
    replay(start, second);
    EXPECT_EQ(tableMove(White), legal.entries[legal.count - 1].move);
    captureStdout([] { ASSERT_TRUE(createTable(8)); });
}

// Two stores for the same position, the second deeper with another move,
// and the halves of their words mixed as a probe may see them while the
// second store is under way (the 32-bit program moves each word as two
// halves): a miss, never a move or score pieced together.
TEST_F(ThreadsTest, HalvesOfTwoStoresReadAsAMiss) {
    captureStdout([] { ASSERT_TRUE(createTable(1)); });
    clearTable();
    setupFen(cases[6].fen);
    MoveList legal;
    generateLegalMoves(1, White, legal);
    ASSERT_GE(legal.count, 2);
    const uint64_t mask = (uint32_t)transpositionTable.indexMask;
    HashEntry& slot = transpositionTable.whiteTable[position.hashKey & mask];
    const Move firstMove = legal.entries[0].move, secondMove = legal.entries[legal.count - 1].move;
    storeResult(White, 5, 10, 0, firstMove);
    const HashEntry first = slot;
    storeResult(White, 9, -20, 0, secondMove);
    const HashEntry second = slot;
    ASSERT_EQ(tableMove(White), secondMove);

    auto mix = [](uint64_t lowFrom, uint64_t highFrom) { return (lowFrom & 0xFFFFFFFFu) | (highFrom & ~0xFFFFFFFFull); };
    struct Tear {
        const char* what;
        uint64_t data, key;
    };
    const Tear tears[] = {
        {"data low half of the first store", mix(first.data, second.data), second.key},
        {"data high half of the first store", mix(second.data, first.data), second.key},
        {"data low half of the second store", mix(second.data, first.data), first.key},
        {"low halves of the first store", mix(first.data, second.data), mix(first.key, second.key)},
        {"high halves of the first store", mix(second.data, first.data), mix(second.key, first.key)},
    };
    for (const Tear& t : tears) {
        SCOPED_TRACE(t.what);
        slot.data = t.data;
        slot.key = t.key;
        EXPECT_EQ(tableMove(White), 0u);
        int score = 0;
        EXPECT_EQ(probe(White, 1, -100, 100, 1, &score), ProbeMiss);
    }
    slot = second;   // whole again
    EXPECT_EQ(tableMove(White), secondMove);
    captureStdout([] { ASSERT_TRUE(createTable(8)); });
}

// A search of many threads on a table far too small for it, the table kept
// from one position to the next: every move played is legal, and whatever
// move the table holds for the root, the picker offers only a move the
// generator makes there. (An upper-bound entry may carry a move of another
// position: its node stores whatever its best-line row last held, and the
// picker's check turns that away, as with one thread.)
TEST_F(ThreadsTest, SearchOnAFullTableStaysSound) {
    captureStdout([] { ASSERT_TRUE(createTable(1)); });
    clearTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setupFen(c.fen);
        clearSearchState();
        setSearchThreads(8);
        thinkLimits.threads = 8;
        thinkLimits.maxDepth = deep;
        think(sideToMove);
        ASSERT_TRUE(legalHere(pvRows[1][0].move, sideToMove));
        Move stored = tableMove(sideToMove);
        if (stored && isPlayable(MoveEntry{stored, 0}, sideToMove)) {
            MoveList all;
            all.count = 0;
            generateCaptures(1, sideToMove, all);
            generateQuietMoves(sideToMove, all);
            generateCastling(sideToMove, all);
            bool generated = false;
            for (int i = 0; i < all.count; i++) generated |= all.entries[i].move == stored;
            EXPECT_TRUE(generated) << text(stored);
        }
    }
    if (workScale) {
        EXPECT_GT(tableFullness(), 500);
    }
    captureStdout([] { ASSERT_TRUE(createTable(8)); });
}

}  // namespace
