// The network evaluation: sums carried from position to position give what
// sums made afresh give, and the score treats the colours alike.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/evalcache.h"
#include "eval/net.h"
#include "search/stats.h"
#include "support/legal_tree.h"

namespace {

class NetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildHighBit16();
        generateKeys();
    }

    static void load(const char* fen) {
        char error[256] = "";
        ASSERT_TRUE(loadFen(fen, error)) << fen << ": " << error;
    }
};

// Walks the legal tree, each node's sums made from its parent's, as the
// search makes them; the first child of each node from the stale sums of its
// ply instead (another branch's position). Every score is compared with the
// one made from the men alone.
struct NetWalker {
    std::unique_ptr<NetSums[]> sums{new NetSums[16]};
    int positions = 0;
    std::string failure;

    void check(int ply, int side, const NetSums& from) {
        ++positions;
        netSumsOf(from, sums[ply]);
        int carried = netScoreOf(sums[ply], side);
        int afresh = netEvaluate(side);
        if (failure.empty() && carried != afresh)
            failure = "ply " + std::to_string(ply) + ": carried " + std::to_string(carried) + ", afresh " +
                      std::to_string(afresh);
    }

    void walk(int depth, int ply, int side) {
        walkLegalTree(depth, ply, side, [&](int p, int s, int i) {
            check(p, s, i == 0 ? sums[p] : sums[p - 1]);
            return failure.empty();
        });
    }
};

// Castling both ways, en passant, promotions with and without a capture.
TEST_F(NetTest, SumsCarriedThroughMovesEqualSumsMadeAfresh) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    NetWalker walker;
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        load(fen);
        for (int p = 0; p < 16; p++) walker.sums[p].filled = false;
        walker.check(1, sideToMove, walker.sums[1]);
        walker.walk(3, 1, sideToMove);
        ASSERT_EQ(walker.failure, "");
    }
    EXPECT_GT(walker.positions, 50000);
}

// The same position with the colours exchanged: the men mirrored, the other
// side to move. The score changes sign and nothing else.
TEST_F(NetTest, MirroredPositionScoresTheOpposite) {
    const struct {
        const char* fen;
        const char* mirrored;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
         "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
         "r3kb1r/pppq2pp/2n1bp2/3np3/8/2NP1NP1/PP2PPBP/R1BQ1RK1 b kq - 3 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        load(c.fen);
        int score = netEvaluate(sideToMove);
        load(c.mirrored);
        EXPECT_EQ(netEvaluate(sideToMove), -score);
    }
}

// The cache keeps the side to move apart: the key of the placement does not.
TEST_F(NetTest, CacheTellsTheSideToMoveApart) {
    auto cache = std::make_unique<EvalCache>();
    clearEvalCache(*cache);
    load("r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9");
    NetSums sums;
    sums.filled = false;
    int white = netEvaluate(White), black = netEvaluate(Black);
    ASSERT_NE(white, black);
    searchStats = SearchStats{};
    for (int round = 0; round < 2; round++) {
        EXPECT_EQ(cachedNetEvaluate(*cache, sums, sums, White), white);
        EXPECT_EQ(cachedNetEvaluate(*cache, sums, sums, Black), black);
    }
    EXPECT_EQ(searchStats.evalCount, 4);   // a hit counts as an evaluation too
}

}  // namespace
