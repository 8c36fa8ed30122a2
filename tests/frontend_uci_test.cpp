// The UCI time budget and the reading of "go": what a move may take on the
// clocks GUIs use, and the parameters as GUIs send them.
#include <gtest/gtest.h>

#include "frontend/uci.h"

namespace {

struct Clock {
    int timeLeft, increment, movesToGo, moveTime;
};

TEST(UciBudget, NeverReachesTheClock) {
    const Clock clocks[] = {
        {60000, 0, 0, -1},   {60000, 600, 0, -1}, {10000, 100, 0, -1}, {300, 100, 0, -1},  {80, 100, 0, -1},
        {15000, 0, 40, -1},  {1200, 0, 2, -1},    {1200, 0, 1, -1},    {500, 0, 1, -1},    {40, 0, 0, -1},
        {0, 0, 0, -1},       {3000, 5000, 0, -1}, {100000000, 0, 0, -1}, {2000, 0, 0, 5000},
    };
    for (const Clock& c : clocks) {
        SCOPED_TRACE(testing::Message() << c.timeLeft << " " << c.increment << " " << c.movesToGo);
        UciBudget b = uciTimeBudget(c.timeLeft, c.increment, c.movesToGo, c.moveTime);
        EXPECT_GE(b.budget, 1);
        EXPECT_LE(b.budget, b.hard);
        // The margin for the GUI and the pipes stays, whenever there is one to keep.
        if (c.timeLeft > 100) {
            EXPECT_LE(b.hard, c.timeLeft - 40);
        }
        // No move uses most of the clock, not even the last of a control.
        if (c.timeLeft > 100) {
            EXPECT_LE(b.hard, c.timeLeft * 3 / 4);
        }
    }
}

TEST(UciBudget, SharesTheClockAndUsesTheIncrement) {
    UciBudget suddenDeath = uciTimeBudget(60000, 0, 0, -1);
    UciBudget withIncrement = uciTimeBudget(60000, 600, 0, -1);
    // A small share of the clock, never the whole of it ...
    EXPECT_GT(suddenDeath.budget, 60000 / 60);
    EXPECT_LT(suddenDeath.budget, 60000 / 20);
    // ... and the increment on top.
    EXPECT_EQ(withIncrement.budget, suddenDeath.budget + 600);
    // The increment is also told apart, for a search that spends it whole;
    // a fixed move time has none.
    EXPECT_EQ(withIncrement.increment, 600);
    EXPECT_EQ(suddenDeath.increment, 0);
    EXPECT_EQ(uciTimeBudget(60000, 600, 0, 5000).increment, 0);
    // Fewer moves to the control, more time for each.
    EXPECT_GT(uciTimeBudget(15000, 0, 5, -1).budget, uciTimeBudget(15000, 0, 40, -1).budget);
    EXPECT_GT(uciTimeBudget(15000, 0, 1, -1).budget, 15000 / 2);
    // With less on the clock than the increment, the clock decides.
    EXPECT_LT(uciTimeBudget(80, 100, 0, -1).hard, 80);
}

TEST(UciBudget, MoveTimeIsKeptWithItsMargin) {
    UciBudget b = uciTimeBudget(-1, 0, 0, 1000);
    EXPECT_EQ(b.budget, b.hard);
    EXPECT_LT(b.hard, 1000);
    EXPECT_GE(b.hard, 900);
    EXPECT_GE(uciTimeBudget(-1, 0, 0, 20).budget, 10);
    // A move time longer than the clock allows gives way to the clock.
    EXPECT_LE(uciTimeBudget(2000, 0, 0, 5000).hard, 2000);
    // No clock and no move time: no budget, the search ends on its other limits.
    UciBudget none = uciTimeBudget(-1, 0, 0, -1);
    EXPECT_EQ(none.budget, 0);
    EXPECT_EQ(none.hard, 0);
}

TEST(UciGo, ReadsEveryParameter) {
    GoParameters go = parseGo(splitWords(
        "go wtime 1000 btime 2000 winc 10 binc 20 movestogo 7 movetime 500 depth 9 nodes 12345 mate 3 infinite ponder "
        "searchmoves e2e4 e7e8q"));
    EXPECT_EQ(go.wtime, 1000);
    EXPECT_EQ(go.btime, 2000);
    EXPECT_EQ(go.winc, 10);
    EXPECT_EQ(go.binc, 20);
    EXPECT_EQ(go.movesToGo, 7);
    EXPECT_EQ(go.moveTime, 500);
    EXPECT_EQ(go.depth, 9);
    EXPECT_EQ(go.nodes, 12345u);
    EXPECT_EQ(go.mate, 3);
    EXPECT_TRUE(go.infinite);
    EXPECT_TRUE(go.ponder);
    EXPECT_EQ(go.searchMoves, (std::vector<std::string>{"e2e4", "e7e8q"}));
}

TEST(UciGo, HoldsValuesWithinRange) {
    // A clock that ran out below zero, depths beyond the search's stacks.
    GoParameters go = parseGo(splitWords("go wtime -150 depth 500 searchmoves a2a3 depth 0 btime 12x"));
    EXPECT_EQ(go.wtime, 0);
    EXPECT_EQ(go.depth, 1);   // the last "depth" counts, held at 1
    EXPECT_EQ(go.btime, -1);  // not a number: refused
    EXPECT_EQ(go.searchMoves, (std::vector<std::string>{"a2a3"}));
    EXPECT_EQ(parseGo(splitWords("go depth 500")).depth, 59);
}

}  // namespace
