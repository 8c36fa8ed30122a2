// The win/draw/loss odds: per mille that sum to 1000, a win that grows and
// a loss that shrinks with the score at every phase, the two sides mirror
// images, mates sure, and the phase read from the men on the board.
#include <gtest/gtest.h>

#include "search/scores.h"
#include "search/wdl.h"
#include "support/frontend_harness.h"

namespace {

TEST(Wdl, SumsToAThousandAndMovesTheRightWayWithTheScore) {
    for (double phase : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        SCOPED_TRACE(phase);
        Wdl previous = wdlOf(-mateBound + 1, phase);
        for (int score = -mateBound + 1; score < mateBound; score += score > -2000 && score < 2000 ? 1 : 97) {
            Wdl wdl = wdlOf(score, phase);
            ASSERT_EQ(wdl.win + wdl.draw + wdl.loss, 1000) << score;
            ASSERT_GE(wdl.draw, 0) << score;
            ASSERT_GE(wdl.win, previous.win) << score;
            ASSERT_LE(wdl.loss, previous.loss) << score;
            Wdl mirrored = wdlOf(-score, phase);
            ASSERT_EQ(wdl.win, mirrored.loss) << score;
            previous = wdl;
        }
        // A clear edge decides: two pawns are more often a win than not,
        // an even score more often anything but a win for either side.
        EXPECT_GT(wdlOf(200, phase).win, wdlOf(200, phase).loss);
        EXPECT_LT(wdlOf(0, phase).win, 500);
        EXPECT_GT(wdlOf(1000, phase).win, 900);
        EXPECT_GT(expectedScore(100, phase), expectedScore(50, phase));
    }
}

TEST(Wdl, MatesAreSure) {
    Wdl won = wdlOf(mateScore - 10, 0.5), lost = wdlOf(-mateBound, 0.5);
    EXPECT_EQ(won.win, 1000);
    EXPECT_EQ(lost.loss, 1000);
    EXPECT_EQ(expectedScore(mateScore, 1), 1.0);
}

TEST(Wdl, PhaseCountsThePiecesOnTheBoard) {
    prepareFrontEnd();
    struct Case {
        const char* fen;
        double phase;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1},
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", 0},
        {"3qk3/8/8/8/8/8/8/R2QK3 w - - 0 1", 10 / 24.0},
        {"7k/8/8/8/8/8/QQQQQQ2/K7 b - - 0 1", 1},
    };
    for (const Case& c : cases) {
        setupFen(c.fen);
        EXPECT_DOUBLE_EQ(gamePhase(), c.phase) << c.fen;
    }
}

}  // namespace
