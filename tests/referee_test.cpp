// The tests' own referee, which checks the engine's lines without the
// engine's code: its move rules against published perft counts.
#include <gtest/gtest.h>

#include "support/referee.h"

namespace {

TEST(Referee, PerftCountsOfKnownPositions) {
    struct Case {
        const char* fen;
        int depth;
        long long nodes;
    };
    // Castling through and out of check, en passant with pins, promotions.
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 4, 197281},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, 43238},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    };
    for (const Case& c : cases) {
        RefereeBoard board;
        ASSERT_TRUE(refereeFromFen(c.fen, board)) << c.fen;
        EXPECT_EQ(refereePerft(board, c.depth), c.nodes) << c.fen;
    }
}

TEST(Referee, LinesAreCutAtTheirFirstImpossibleMove) {
    RefereeBoard start = refereeStart();
    EXPECT_EQ(refereePlayablePrefix(start, {"e2e4", "e7e5", "g1f3", "b8c6"}), 4);
    EXPECT_EQ(refereePlayablePrefix(start, {"d1d4", "c8b7", "d1d4"}), 0);
    EXPECT_EQ(refereePlayablePrefix(start, {"e2e4", "e2e4"}), 1);      // the mover must be the side to move
    RefereeBoard promotion;
    ASSERT_TRUE(refereeFromFen("4k3/P7/8/8/8/8/8/4K3 w", promotion));
    EXPECT_EQ(refereePlayablePrefix(promotion, {"a7a8"}), 0);           // no letter, no move
    EXPECT_EQ(refereePlayablePrefix(promotion, {"a7a8q", "e8d7"}), 2);
    RefereeBoard mated;
    ASSERT_TRUE(refereeFromFen("R5k1/5ppp/8/8/8/8/8/6K1 b", mated));
    EXPECT_TRUE(refereeInCheck(mated));
    EXPECT_TRUE(refereeLegalMoves(mated).empty());
}

}  // namespace
