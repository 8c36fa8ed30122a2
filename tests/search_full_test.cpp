// The full search: mates found and announced, legal moves only, the same
// tree twice with one thread, several threads; its picker offers every move
// once; its exchange test; the table's read of any depth and store of every
// bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <vector>
#include <string>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "frontend/state.h"
#include "search/full/movepick.h"
#include "search/full/see.h"
#include "search/full/worker.h"
#include "search/stats.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/ttable.h"
#include "support/frontend_harness.h"
#include "support/positions.h"
#include "support/table_suite.h"

namespace {

std::string text(Move m) {
    char buffer[8];
    moveText(m, buffer, true);
    return buffer;
}

Move findMove(const char* wanted) {
    MoveList list;
    generateLegalMoves(1, sideToMove, list);
    for (int i = 0; i < list.count; i++)
        if (text(list.entries[i].move) == wanted) return list.entries[i].move;
    return 0;
}

class FullSearchTest : public TableSuite<16> {
protected:
    void SetUp() override { prepareFrontEnd(); }
    void TearDown() override {
        thinkLimits = ThinkLimits{0, true, true, true, false};
        setSearchThreads(1);
    }

    // think() with the full profile to `depth` (no clock, no book, quiet).
    int search(const char* fen, int depth, int threads = 1) {
        setupFen(fen);
        clearTable();
        clearSearchState();
        thinkLimits = ThinkLimits{depth, false, false, false, true};
        thinkLimits.profile = FullSearch;
        thinkLimits.threads = setSearchThreads(threads);
        return think(sideToMove);
    }
};

struct MateCase {
    const char* fen;
    int depth;
    std::set<std::string> firstMoves;   // the mating moves
    int score;                          // mateScore less the plies to the mate
};

// Mates for both sides: a promotion, a sacrifice, quiet first moves, mates
// in three (stockfish agrees on each).
const MateCase mates[] = {
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 3, {"h5f7"}, 29998},
    {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 3, {"a1a8"}, 29998},
    {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 3, {"a8a1"}, 29998},
    {"k7/4P3/1K6/8/8/8/8/8 w - - 0 1", 3, {"e7e8q", "e7e8r"}, 29998},
    {"r6k/6pp/7N/8/2Q5/8/6PP/6K1 w - - 0 1", 5, {"c4g8"}, 29996},
    {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 5, {"d5f6"}, 29996},
    {"2r3k1/p4p2/3Rp2p/1p2P1pK/8/1P4P1/P3Q2P/1q6 b - - 0 1", 7, {"b1g6"}, 29994},
    {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 8, {"f8c5"}, 29994},
};

TEST_F(FullSearchTest, FindsTheMatesOfATableWithOneTwoAndFourThreads) {
    for (int threads : {1, 2, 4}) {
        for (const MateCase& c : mates) {
            SCOPED_TRACE(std::string(c.fen) + " with " + std::to_string(threads) + " threads");
            int score = search(c.fen, c.depth, threads);
            EXPECT_EQ(score, c.score);
            EXPECT_EQ(c.firstMoves.count(text(pvRows[1][0].move)), 1u) << text(pvRows[1][0].move);
        }
    }
}

TEST_F(FullSearchTest, PlaysLegalMovesAndTheSameTreeTwiceWithOneThread) {
    for (const char* fen : playablePositions) {
        SCOPED_TRACE(fen);
        search(fen, 7);
        Move first = pvRows[1][0].move;
        int32_t nodes = searchStats.nodeCount;
        EXPECT_NE(findMove(text(first).c_str()), 0u) << text(first);
        search(fen, 7);
        EXPECT_EQ(pvRows[1][0].move, first);
        EXPECT_EQ(searchStats.nodeCount, nodes);
    }
}

// A helper's published count is its own search's: the node count of the
// same search does not grow from one search to the next. Two threads' trees
// differ from run to run (by three times on a loaded machine), so the
// middle of the last three counts is held against that of the first three:
// counts that carried the earlier searches' would have grown fourfold.
TEST_F(FullSearchTest, TheNodesOfSeveralThreadsAreThisSearchsAlone) {
    std::vector<int32_t> counts;
    for (int i = 0; i < 12; i++) {
        search(playablePositions[1], 7, 2);
        counts.push_back(totalNodes());
    }
    auto middle = [](std::vector<int32_t> three) {
        std::sort(three.begin(), three.end());
        return three[1];
    };
    int32_t first = middle({counts[0], counts[1], counts[2]}), last = middle({counts[9], counts[10], counts[11]});
    EXPECT_LT(last, 2 * first) << first << " " << last;
}

// Moves that cannot answer a check are skipped unmade: the ones that can
// must all stay, or a check looks like a mate. The first move checks; the
// only answers are en passant, a capture of the checker by another man, an
// interposition (then mate in two).
TEST_F(FullSearchTest, EveryAnswerToACheckBelowTheRootIsSearched) {
    struct Case {
        const char* fen;
        int score;   // 0: no mate either way
    };
    const Case cases[] = {
        {"8/8/R7/7k/5P1p/5P2/6P1/1K6 w - - 0 1", 0},   // g2g4+ hxg3 e.p.
        {"6k1/5ppp/1n6/8/8/8/5PPP/R5K1 w - - 0 1", 0},  // a1a8+ Nxa8
        {"6k1/5ppp/8/4b3/8/8/5PPP/R5K1 w - - 0 1", 29996},  // a1a8+ Bb8 a8b8#
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        int score = search(c.fen, 5);
        if (c.score)
            EXPECT_EQ(score, c.score);
        else
            EXPECT_LT(std::abs(score), mateBound);
    }
}

TEST_F(FullSearchTest, StalemateAndCheckmateAtTheRootNeedNoSearch) {
    EXPECT_EQ(search("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 5), 0);
    EXPECT_EQ(search("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 5), -mateScore);
}

// With the fifty-move count at 99 every quiet move draws, even the last one
// before quiescence: a queen against a rook that no move can take is 0.
TEST_F(FullSearchTest, TheFiftyMoveRuleDrawsAtTheHorizonToo) {
    EXPECT_EQ(search("7k/8/8/r7/8/8/8/3Q2K1 w - - 99 80", 1), 0);
    EXPECT_GT(search("7k/8/8/r7/8/8/8/3Q2K1 w - - 90 80", 1), 200);
}

TEST_F(FullSearchTest, TheDefaultProfileIsTheClassicSearch) {
    EXPECT_EQ(ThinkLimits{}.profile, ClassicSearch);
    thinkLimits = ThinkLimits{};
    thinkLimits.multiPv = 3;
    thinkLimits.profile = FullSearch;
    EXPECT_FALSE(fullSearchChosen()) << "MultiPV passes are the classic search's";
    thinkLimits.multiPv = 1;
    EXPECT_TRUE(fullSearchChosen());
}

// Every pseudo-legal move once, whatever the remembered moves are: the
// table's move, killers and a counter-move among them or not, playable or not.
TEST_F(FullSearchTest, ThePickerOffersEveryMoveOnce) {
    static SearchWorker worker(position);
    for (const char* fen : playablePositions) {
        setupFen(fen);
        clearWorker(worker);
        prepareWorker(worker, sideToMove);
        MoveList all;
        all.count = 0;
        generateCaptures(1, sideToMove, all);
        generateQuietMoves(sideToMove, all);
        std::multiset<Move> expected;
        for (int i = 0; i < all.count; i++) expected.insert(all.entries[i].move);
        Move quiet = all.entries[all.count - 1].move, capture = all.entries[0].move;
        const Move stranger = buildMove(A1, A8, Queen);   // no queen stands on a1
        const Move tableMoves[] = {0, quiet, capture, stranger};
        for (Move tableMove : tableMoves) {
            SCOPED_TRACE(std::string(fen) + " table move " + text(tableMove));
            worker.stack[1].killers[0] = quiet;
            worker.stack[1].killers[1] = stranger;
            MovePicker picker;
            startPicker(picker, worker, 1, sideToMove, tableMove);
            std::multiset<Move> offered;
            for (Move m; (m = nextPickedMove(picker)) != 0;) offered.insert(m);
            EXPECT_EQ(offered, expected);
        }
    }
}

// Once the search would skip every quiet move that neither checks nor
// promotes, the picker leaves those out and changes nothing else: the moves
// it still offers come in the order they had, whenever the search says so.
TEST_F(FullSearchTest, ThePickerLeavesOutOnlyThePlainQuietMovesWhenAsked) {
    static SearchWorker worker(position);
    std::vector<const char*> fens(std::begin(playablePositions), std::end(playablePositions));
    fens.push_back("4k3/8/8/8/8/8/1Q6/R3K2R w KQ - 0 1");          // five quiet checks
    fens.push_back("1r2k2r/1p3p2/8/3n4/8/8/6q1/K7 b k - 0 1");     // checks by the queen and a rook
    for (const char* fen : fens) {
        setupFen(fen);
        clearWorker(worker);
        prepareWorker(worker, sideToMove);
        // Histories with ties and without, so that the order is the sort's.
        for (int from = 0; from < 64; from++)
            for (int to = 0; to < 64; to++) worker.butterfly[sideToMove][from][to] = (int16_t)((from * 7 + to * 13) % 3 == 0 ? 300 : 0);
        MoveList all;
        all.count = 0;
        generateQuietMoves(sideToMove, all);
        const Move killer = all.entries[0].move;
        auto picked = [&](int flagFrom) {
            worker.stack[1].killers[0] = killer;
            worker.stack[1].killers[1] = 0;
            MovePicker picker;
            startPicker(picker, worker, 1, sideToMove, 0);
            std::vector<Move> moves;
            for (;;) {
                picker.quietChecksOnly = (int)moves.size() >= flagFrom;
                Move m = nextPickedMove(picker);
                if (!m) break;
                moves.push_back(m);
            }
            return moves;
        };
        const std::vector<Move> every = picked(INT_MAX);
        for (int flagFrom : {0, 1, 3, 6, 12}) {
            SCOPED_TRACE(std::string(fen) + " asked after " + std::to_string(flagFrom) + " moves");
            std::vector<Move> expected;
            for (int i = 0; i < (int)every.size(); i++) {
                Move m = every[i];
                bool plain = !isTactical(m) && !mayGiveCheck(m, sideToMove) && m != killer;
                if (i < flagFrom || !plain) expected.push_back(m);
            }
            EXPECT_EQ(picked(flagFrom), expected);
        }
    }
}

TEST(FullExchangeTest, WinsOrLosesWhatTheRecapturesLeave) {
    prepareFrontEnd();
    struct Case {
        const char* fen;
        const char* move;
        int atLeast;   // the exchange's value: the test holds at it, not above
    };
    const Case cases[] = {
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 100},             // a free pawn
        {"4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0},             // pawn for pawn
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -800},           // queen for pawn
        {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100},           // rooks lined up win the pawn
        {"3rk3/3r4/8/3p4/8/8/3R4/3QK3 w - - 0 1", "d2d5", -400},        // the queen must not follow: a rook for a pawn
        {"4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", "e1e2", 900},               // the king takes an undefended queen
        {"4k3/8/8/8/8/8/4q3/4K2r w - - 0 1", "e1e2", 900},              // its capture is legal here
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 800},              // a promotion gains a queen less a pawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setupFen(c.fen);
        Move m = findMove(c.move);
        ASSERT_NE(m, 0u);
        EXPECT_TRUE(exchangeAtLeast(m, sideToMove, c.atLeast));
        EXPECT_FALSE(exchangeAtLeast(m, sideToMove, c.atLeast + 1));
    }
}

// Entries of every bound keep their move and score, however shallow.
TEST_F(FullSearchTest, TheTableKeepsEveryBoundWithItsMove) {
    setupFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    clearTable();
    Move m = findMove("f3g5");
    struct Case {
        int depth, score, bound;
    };
    const Case cases[] = {{1, 35, BoundLower}, {0, -20, BoundUpper}, {9, 29990, BoundExact}};
    for (const Case& c : cases) {
        storeEntry(White, c.depth, m, c.score, c.bound);
        TableEntry e;
        ASSERT_TRUE(readEntry(White, &e));
        EXPECT_EQ(e.move, m);
        EXPECT_EQ(e.score, c.score);
        EXPECT_EQ(e.depth, c.depth);
        EXPECT_EQ(e.bound, c.bound);
        clearTable();
    }
    // A store without a move keeps the one held for the same position; a
    // much shallower bound leaves a deeper entry alone.
    storeEntry(White, 8, m, 40, BoundLower);
    storeEntry(White, 8, 0, 50, BoundUpper);
    TableEntry e;
    ASSERT_TRUE(readEntry(White, &e));
    EXPECT_EQ(e.move, m);
    EXPECT_EQ(e.score, 50);
    storeEntry(White, 1, 0, -300, BoundUpper);
    ASSERT_TRUE(readEntry(White, &e));
    EXPECT_EQ(e.depth, 8);
    EXPECT_FALSE(readEntry(Black, &e));
}

}  // namespace
