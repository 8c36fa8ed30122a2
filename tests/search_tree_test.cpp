// The searches below the root: quiescence (stand-pat, capture filter and
// order, illegal captures, capture lines) and the principal variation search
// (draws, mates, extensions, null-move conditions, table use, killers).
#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/eval.h"
#include "frontend/state.h"
#include "search/pvsearch.h"
#include "search/quiesce.h"
#include "search/stats.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "support/frontend_harness.h"

namespace {

int sq(const char* name) { return (8 - (name[1] - '0')) * 8 + (name[0] - 'a'); }

std::string text(Move m) {
    char buffer[8];
    moveText(m, buffer, true);
    return buffer;
}

class TreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildHighBit16();
        generateKeys();
        captureStdout([] { ASSERT_TRUE(createTable(1)); });
    }
    static void TearDownTestSuite() { destroyTable(); }

    void SetUp() override {
        resetFrontEnd();
        thinkLimits = ThinkLimits{0, false, false, false, true};
        stopRequested = 0;
        load("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    }

    // A fresh position: empty table, cleared stacks and counters.
    static void load(const char* fen) {
        char error[256] = "";
        ASSERT_TRUE(loadFen(fen, error)) << fen << ": " << error;
        clearTable();
        clearSearchState();
    }

    static int standing() { return sideToMove ? evaluate() : -evaluate(); }

    static Move find(const char* from, const char* to) {
        MoveList list;
        list.count = 0;
        generateCaptures(1, sideToMove, list);
        generateQuietMoves(sideToMove, list);
        for (int i = 0; i < list.count; i++)
            if (fromSquare(list.entries[i].move) == sq(from) && toSquare(list.entries[i].move) == sq(to))
                return list.entries[i].move;
        ADD_FAILURE() << "no move " << from << to;
        return 0;
    }

    // Plays a game move as the front end does and hands the move over.
    static void play(const char* from, const char* to) {
        makeMove(1, MoveEntry{find(from, to), 0}, sideToMove);
        position.epSquareWhite[1] = position.epSquareWhite[2];
        position.epSquareBlack[1] = position.epSquareBlack[2];
        sideToMove = !sideToMove;
    }

    static int nodesOf(int depth, int alpha, int beta, bool nullAllowed, bool inCheckFlag = false) {
        clearTable();
        clearSearchState();
        position.inCheckAt[2] = inCheckFlag;
        search(depth, 2, sideToMove, alpha, beta, nullAllowed);
        return searchStats.nodeCount;
    }
};

// ---- quiescence ----

TEST_F(TreeTest, QuiesceAtThePlyLimitReturnsBetaUnevaluated) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(quiesce(59, White, -50, 77), 77);
    EXPECT_EQ(quiesce(60, Black, -50, -3), -3);
    EXPECT_EQ(searchStats.nodeCount, 0);
    EXPECT_EQ(searchStats.evalCount, 0);
    EXPECT_EQ(search(3, 59, White, -50, 77, true), 77);
    EXPECT_EQ(searchStats.nodeCount, 0);
}

TEST_F(TreeTest, StandingScoreOfExactly100Becomes101) {
    load("K3k3/8/8/8/8/4P3/8/8 w - - 0 1");
    ASSERT_EQ(standing(), 100);
    EXPECT_EQ(quiesce(2, White, -1000, 1000), 101);
    load("8/8/4p3/8/8/8/8/k3K3 b - - 0 1");
    ASSERT_EQ(standing(), 100);
    EXPECT_EQ(quiesce(2, Black, -1000, 1000), 101);
    EXPECT_EQ(quiesce(2, Black, -1000, 50), 101);   // at or above beta: returned as it is
}

TEST_F(TreeTest, StandingScoreAtOrAboveBetaIsReturnedUnchanged) {
    load("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    int s = standing();
    EXPECT_EQ(quiesce(2, White, s - 10, s - 5), s);
    EXPECT_EQ(quiesce(2, White, s - 10, s), s);
}

TEST_F(TreeTest, KingCaptureReturnsBetaAtOnce) {
    // Black to move in check; White to move here means Black left its king en prise.
    load("4k3/8/8/8/8/8/8/4RK2 b - - 0 1");
    EXPECT_EQ(quiesce(2, White, -32767, 32767), 32767);
    EXPECT_EQ(quiesce(2, White, -32767, 29000), 29000);
}

TEST_F(TreeTest, CaptureBelowTheMarginIsNeverSearched) {
    load("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");   // e4xd5 wins a pawn safely
    ASSERT_LT(standing(), 250);
    searchStats = SearchStats{};
    // threshold = 250 - 0 - 100 = 150: the pawn (100) is dropped
    EXPECT_EQ(quiesce(2, White, 250, 1000), 250);
    EXPECT_EQ(searchStats.nodeCount, 2);   // the node and its evaluation
    EXPECT_EQ(position.moveLists[2].count, 0);

    load("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    int v = quiesce(2, White, -1000, 1000);
    EXPECT_GT(searchStats.nodeCount, 2);
    EXPECT_GT(v, standing());
}

TEST_F(TreeTest, KeptCapturesAreScoredAndOrdered) {
    // e4xd5 wins a knight by the piece values (220); Nf3xg5 takes a loose
    // pawn (exchange count 100); Nf3xe5 loses the knight to d6xe5 (-220).
    load("4k3/8/3p4/3np1p1/4P3/5N2/8/4K3 w - - 0 1");
    quiesce(2, White, -32767, 32767);
    const MoveList& list = position.moveLists[2];
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(text(list.entries[0].move), "e4d5");
    EXPECT_EQ(list.entries[0].score, 220);
    EXPECT_EQ(text(list.entries[1].move), "f3g5");
    EXPECT_EQ(list.entries[1].score, 100);
}

TEST_F(TreeTest, IllegalCaptureIsSkipped) {
    // The knight on e2 is pinned: Nxc3 is generated and kept, but illegal.
    load("4r1k1/8/8/8/8/2p5/4N3/4K3 w - - 0 1");
    int s = standing();
    searchStats = SearchStats{};
    EXPECT_EQ(quiesce(2, White, -32767, 32767), s);
    EXPECT_EQ(position.moveLists[2].count, 1);
    EXPECT_EQ(searchStats.nodeCount, 2);
    EXPECT_EQ(pvLast[2], 1);   // the line is empty
}

TEST_F(TreeTest, CaptureSequenceFormsTheLine) {
    load("6k1/8/4p3/3n4/2P5/5B2/8/6K1 w - - 0 1");
    quiesce(2, White, -32767, 32767);
    ASSERT_EQ(pvLast[2], 4);
    EXPECT_EQ(text(pvRows[2][0].move), "c4d5");
    EXPECT_EQ(text(pvRows[2][1].move), "e6d5");
    EXPECT_EQ(text(pvRows[2][2].move), "f3d5");
}

// ---- principal variation search ----

struct DrawCase {
    const char* fen;
    bool draw;
};

TEST_F(TreeTest, InsufficientMaterialScoresZero) {
    const DrawCase cases[] = {
        {"8/8/8/4k3/8/8/8/4K3 w - - 0 1", true},
        {"8/8/8/4k3/8/8/8/4KN2 b - - 0 1", true},
        {"8/8/8/4k3/8/8/8/4KB1n w - - 0 1", true},
        {"8/8/8/4k3/8/8/8/4KNN1 w - - 0 1", true},
        {"8/8/8/3qk3/8/8/8/4KNN1 w - - 0 1", true},   // two knights, whatever the other side has
        {"2nnk3/8/8/8/8/8/8/R3K3 b - - 0 1", true},
        {"8/8/8/4k3/8/8/8/4KR2 w - - 0 1", false},
        {"8/8/8/4k3/8/8/8/3BKN2 w - - 0 1", false},
        {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", false},
    };
    for (const DrawCase& c : cases) {
        load(c.fen);
        int v = search(2, 2, sideToMove, -1000, 1000, true);
        if (c.draw) {
            EXPECT_EQ(v, 0) << c.fen;
        } else {
            EXPECT_NE(v, 0) << c.fen;
        }
    }
}

TEST_F(TreeTest, ThirdOccurrenceScoresZero) {
    load("4k3/8/8/8/8/8/8/R3K1N1 w - - 0 1");
    const char* cycle[][2] = {{"g1", "f3"}, {"e8", "e7"}, {"f3", "g1"}, {"e7", "e8"}};
    for (auto& m : cycle) play(m[0], m[1]);
    // the position stood once before: not yet a draw
    EXPECT_GT(search(2, 2, White, -1000, 1000, true), 0);
    for (auto& m : cycle) play(m[0], m[1]);
    clearTable();
    EXPECT_EQ(search(2, 2, White, -1000, 1000, true), 0);
    // a capture or pawn move in between resets the count
    position.fiftyCount = 3;
    clearTable();
    EXPECT_GT(search(2, 2, White, -1000, 1000, true), 0);
}

TEST_F(TreeTest, HalfMoveClockFromAFenDoesNotReachBeforeTheGame) {
    load("4k3/8/8/8/8/8/8/R3K1N1 w - - 60 1");
    play("g1", "f3");
    play("e8", "e7");
    play("f3", "g1");
    play("e7", "e8");
    EXPECT_GT(search(3, 2, White, -1000, 1000, true), 0);
}

TEST_F(TreeTest, FiftyMovesScoreZeroBeforeTheTable) {
    load("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    storeResult(White, 10, 777, 0, 0);
    position.fiftyCount = 99;
    EXPECT_EQ(search(2, 2, White, -1000, 1000, true), 777);
    EXPECT_EQ(searchStats.ttHits, 1);
    position.fiftyCount = 100;
    EXPECT_EQ(search(2, 2, White, -1000, 1000, true), 0);
    EXPECT_EQ(searchStats.ttHits, 1);
}

TEST_F(TreeTest, MateAndStalemate) {
    load("3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    EXPECT_EQ(search(1, 2, Black, -1000, 1000, true), -30000);
    EXPECT_EQ(search(3, 7, Black, 50, 51, true), -30000);
    load("k7/8/1Q6/8/8/8/8/K7 b - - 0 1");
    EXPECT_EQ(search(2, 2, Black, 100, 200, true), 0);
    EXPECT_EQ(pvLast[2], 1);   // no line below a node without moves
}

TEST_F(TreeTest, CheckingMoveIsExtended) {
    // Rd8 mates; at depth 1 only the check extension lets the search see it.
    load("6k1/5ppp/8/8/8/8/8/3R2K1 w - - 0 1");
    EXPECT_EQ(search(1, 2, White, -32767, 32767, true), 30000);
    EXPECT_EQ(text(pvRows[2][0].move), "d1d8");
}

TEST_F(TreeTest, OnlyWhitePawnsReachingTheSeventhAreExtended) {
    // Colour mirrors of each other: the push to the seventh rank gets a
    // full ply for White; Black's push to the second rank does not.
    struct {
        const char* fen;
    } pairs[][2] = {
        {{"k7/8/4P3/8/8/8/8/7K w - - 0 1"}, {"7k/8/8/8/8/4p3/8/K7 b - - 0 1"}},
        {{"k7/8/8/4P3/8/8/8/7K w - - 0 1"}, {"7k/8/8/8/4p3/8/8/K7 b - - 0 1"}},
    };
    int white[2], black[2];
    for (int i = 0; i < 2; i++) {
        load(pairs[i][0].fen);
        white[i] = nodesOf(1, -32767, 32767, true);
        load(pairs[i][1].fen);
        black[i] = nodesOf(1, -32767, 32767, true);
    }
    EXPECT_EQ(white[1], black[1]);   // pushes to the sixth and third: alike
    EXPECT_GT(white[0], black[0]);
    EXPECT_EQ(black[0], black[1]);
}

struct NullCase {
    const char* name;
    const char* fen;
    int depth, alpha, beta;
    bool inCheckFlag;
    bool tried;
};

TEST_F(TreeTest, NullMoveOnlyWhereAllowed) {
    const char* middle = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9";
    const NullCase cases[] = {
        {"null window, depth 4", middle, 4, -200, -199, false, true},
        {"depth 3", middle, 3, -200, -199, false, false},
        {"open window", middle, 4, -200, -198, false, false},
        {"flagged in check", middle, 4, -200, -199, true, false},
        {"five men", "4k3/pppp4/8/8/8/8/PPPP4/R3K3 w - - 0 1", 4, -200, -199, false, false},
        {"six men", "4k3/pppp4/8/8/8/8/PPPPP3/R3K3 w - - 0 1", 4, -200, -199, false, true},
    };
    for (const NullCase& c : cases) {
        load(c.fen);
        int with = nodesOf(c.depth, c.alpha, c.beta, true, c.inCheckFlag);
        int without = nodesOf(c.depth, c.alpha, c.beta, false, c.inCheckFlag);
        EXPECT_EQ(with != without, c.tried) << c.name;
    }
}

TEST_F(TreeTest, NoNullMoveAfterATableHitWithoutScore) {
    load("r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9");
    auto withEntry = [](bool nullAllowed) {
        clearTable();
        clearSearchState();
        storeCutoff(White, 9, -500);   // a lower bound below beta: the node goes on
        search(4, 2, White, -200, -199, nullAllowed);
        return searchStats.nodeCount;
    };
    EXPECT_EQ(withEntry(true), withEntry(false));
}

TEST_F(TreeTest, StopAndTimeUpEndNodesAtOnce) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    stopRequested = 1;
    EXPECT_EQ(search(5, 2, White, -10, 10, true), 10);
    EXPECT_EQ(searchStats.nodeCount, 1);
    stopRequested = 0;
    timeUp = 1;
    EXPECT_EQ(search(5, 2, White, -10, 10, true), 10);
    thinkLimits.analysis = true;   // analysis ignores the clock
    EXPECT_NE(search(2, 2, White, -10, 10, true), 10);
    timeUp = 0;
}

TEST_F(TreeTest, KillerBookkeeping) {
    // No table move, no best-line move, no captures, no killers: the first
    // generated move comes from the remaining-moves stage and cuts off.
    load("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    const int p = 3;
    Move marker = buildMove(sq("e7"), sq("e8"), King);
    position.searchLine[p - 1] = MoveEntry{marker, 0};
    EXPECT_GE(search(1, p, White, -32000, -31999, true), -31999);
    // the move that led to the node is recorded in the node's own record
    EXPECT_EQ(position.killerSlots[p].slot[0].move, marker);
    EXPECT_EQ(position.killerSlots[p].slot[0].count, 0);
    EXPECT_EQ(position.killerSlots[p + 1].slot[0].move, 0u);

    // counter A above counter B: slot B receives the next one
    position.killerSlots[p].slot[0].count = 5;
    Move marker2 = buildMove(sq("d7"), sq("d8"), King);
    position.searchLine[p - 1] = MoveEntry{marker2, 0};
    clearTable();
    search(1, p, White, -32000, -31999, true);
    EXPECT_EQ(position.killerSlots[p].slot[1].move, marker2);
    EXPECT_EQ(position.killerSlots[p].slot[0].move, marker);

    // a cutoff by killer A (read one ply down) counts in the node's record
    position.killerSlots[p + 1].slot[0] = KillerSlot{find("a1", "a7"), 0};
    clearTable();
    search(1, p, White, -32000, -31999, true);
    EXPECT_EQ(position.killerSlots[p].slot[0].count, 6);
    EXPECT_EQ(position.killerSlots[p].slot[1].move, marker2);
    EXPECT_EQ(searchStats.refutationCount, 3);
}

}  // namespace
