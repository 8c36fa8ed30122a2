// The line shown with a mate score: completed by the small mate search off
// the clock, left as the search gave it once the move's time is gone (a
// long mate's search cost a game on time at 1 s + 0.01 s).
#include <gtest/gtest.h>

#include <vector>

#include "board/fen.h"
#include "board/keys.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/tables.h"
#include "platform/clock.h"
#include "search/mateline.h"
#include "search/scores.h"
#include "search/think.h"
#include "search/timecontrol.h"

namespace {

int sq(const char* name) { return (8 - (name[1] - '0')) * 8 + (name[0] - 'a'); }

class MateLineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildHighBit16();
        generateKeys();
    }
    void SetUp() override {
        clearSearchState();
        saved = thinkLimits;
        savedStart = searchStartCs;
    }
    void TearDown() override {
        thinkLimits = saved;
        searchStartCs = savedStart;
    }

    // Mate in two, 1. Kb6 Kb8 2. Rh8#: the row holds the first move only.
    static MoveEntry kingStepRow() {
        char error[256] = "";
        EXPECT_TRUE(loadFen("k7/8/2K5/8/8/8/8/7R w - - 0 1", error)) << error;
        MoveList list;
        generateLegalMoves(1, sideToMove, list);
        for (int i = 0; i < list.count; i++)
            if (fromSquare(list.entries[i].move) == sq("c6") && toSquare(list.entries[i].move) == sq("b6"))
                return list.entries[i];
        ADD_FAILURE() << "no Kb6";
        return MoveEntry{0, 0};
    }

    ThinkLimits saved;
    int32_t savedStart = 0;
};

TEST_F(MateLineTest, TheMateSearchCompletesTheLineUnlessTheMovesTimeIsGone) {
    const int mateInTwo = mateScore - 3;
    for (SearchProfile profile : {ClassicSearch, FullSearch}) {
        SCOPED_TRACE(profile == FullSearch ? "full" : "classic");
        MoveEntry row[2] = {kingStepRow(), {0, 0}};
        thinkLimits.profile = profile;
        thinkLimits.useClock = false;
        EXPECT_EQ(shownLine(row, 1, mateInTwo).size(), 3u);   // Kb6 Kb8 Rh8#

        // On a clock with time left the same.
        thinkLimits.useClock = true;
        thinkLimits.budgetCs = thinkLimits.hardLimitCs = 100000;
        timeBudget = thinkLimits.budgetCs;
        searchStartCs = centiseconds();
        EXPECT_EQ(shownLine(row, 1, mateInTwo).size(), 3u);

        // Past the hard limit: the row as it stands.
        thinkLimits.budgetCs = thinkLimits.hardLimitCs = 1;
        timeBudget = 1;
        searchStartCs = centiseconds() - 100;
        std::vector<Move> shown = shownLine(row, 1, mateInTwo);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], row[0].move);
    }
}

}  // namespace
