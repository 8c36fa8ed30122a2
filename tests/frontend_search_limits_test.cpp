// The console and xboard front end hands its game state to the search: the
// clock and moves per control decide the budget, the mode and "post" the
// thinking lines, analysis the end at a mate, a playing level the profile.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "eval/weights.h"
#include "frontend/state.h"
#include "search/strength.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "support/frontend_harness.h"
#include "support/table_suite.h"

namespace {

class SearchLimits : public TableSuite<1> {
protected:
    void SetUp() override {
        prepareFrontEnd();
        // A short search that never reads the (empty) input.
        thinkLimits = ThinkLimits{2, false, true, false, false};
    }
};

TEST_F(SearchLimits, GameStateReachesTheSearch) {
    const char* const consoleLine = "\r \\[1\\] \\( ?\\d+/20\\)  n: ";
    const char* const xboardLine = "(^|\n)1 -?\\d+ \\d+ \\d+ (\\w{4} )+\n";
    struct Case {
        bool xboard, post;
        int time, perControl, budget;
        const char* newBestLine;   // the shape of a depth-1 thinking line
        bool printed;
    };
    const Case cases[] = {
        {false, true, 30000, 80, 379, consoleLine, true},
        {true, true, 6000, 40, 153, xboardLine, true},
        {true, false, 100, 40, 2, xboardLine, false},
    };
    for (const Case& c : cases) {
        prepareFrontEnd();
        frontEnd.xboardMode = c.xboard;
        frontEnd.post = c.post;
        frontEnd.time = c.time;
        frontEnd.movesPerControl = c.perControl;
        frontEnd.engineToMove = true;
        TokenOutcome outcome = sendToken("go");
        EXPECT_TRUE(outcome.moved) << c.time;
        EXPECT_EQ(timeBudget - timeextension, c.budget) << c.time;
        EXPECT_EQ(std::regex_search(outcome.printed, std::regex(c.newBestLine)), c.printed) << outcome.printed;
    }
}

TEST_F(SearchLimits, AnalysisSearchesOnPastAMate) {
    // Mate in one: a game search ends with "Mate", an analysis searches on.
    const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4";
    setupFen(fen);
    frontEnd.engineToMove = true;
    EXPECT_NE(sendToken("go").printed.find("Mate\n"), std::string::npos);

    prepareFrontEnd();
    setupFen(fen);
    thinkLimits.maxDepth = 3;
    frontEnd.xboardMode = true;
    frontEnd.analyzeMode = true;
    frontEnd.force = true;
    frontEnd.engineToMove = true;
    TokenOutcome outcome = sendToken("go");
    EXPECT_EQ(outcome.printed.find("Mate"), std::string::npos) << outcome.printed;
    EXPECT_EQ(iterationDepth, 3);
}

int profileSearched;   // -1 until the search reports
std::string weightsSearched;
void noteProfile(ThinkEvent, int) {
    profileSearched = thinkLimits.profile;
    weightsSearched = weightSetName();
}

// The levels were measured with the classic search and its weights: a game
// at a level searches with them whatever the profile chosen; analysis and
// full strength keep the profile and its weights, and the level leaves the
// profile as it was after the search.
TEST_F(SearchLimits, PlayingLevelSearchesWithTheClassicProfile) {
    const struct {
        SearchProfile chosen;
        bool limited, analysis;
        SearchProfile searched;
        const char* weights;
    } cases[] = {
        {FullSearch, false, false, FullSearch, "tuned"},
        {FullSearch, true, false, ClassicSearch, "classic"},
        {FullSearch, true, true, FullSearch, "tuned"},
        {ClassicSearch, true, false, ClassicSearch, "classic"},
        {FullSearch, false, false, FullSearch, "tuned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chosen << " " << c.limited << " " << c.analysis);
        prepareFrontEnd();
        thinkLimits.profile = c.chosen;
        thinkLimits.onEvent = noteProfile;
        strength = StrengthSetting{c.limited, 1200};
        frontEnd.xboardMode = c.analysis;
        frontEnd.analyzeMode = frontEnd.force = c.analysis;
        frontEnd.engineToMove = true;
        profileSearched = -1;
        sendToken("go");
        strength.limited = false;
        EXPECT_EQ(profileSearched, (int)c.searched);
        EXPECT_EQ(weightsSearched, c.weights);
        EXPECT_EQ(thinkLimits.profile, c.chosen);
    }
    useWeightSet("classic");
}

}  // namespace
