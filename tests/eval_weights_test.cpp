// The evaluation's weight sets: the classic set is the default and the
// record the terms read, the sets switch whole (pawn cache included), and a
// set written as source reads back the same.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/invariants.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/eval.h"
#include "eval/pawncache.h"
#include "support/legal_tree.h"
#include "support/runner.h"
#include "tools/weightsfile.h"

namespace {

bool same(const EvalWeights& a, const EvalWeights& b) { return memcmp(&a, &b, sizeof a) == 0; }

class WeightsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildHighBit16();
        generateKeys();
    }
    void TearDown() override { useWeightSet("classic"); }

    static void load(const char* fen) {
        char error[256] = "";
        ASSERT_TRUE(loadFen(fen, error)) << fen << ": " << error;
    }
};

const char* const middlegame = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9";

TEST_F(WeightsTest, ClassicIsTheDefaultAndTheFieldsCoverTheRecord) {
    EXPECT_STREQ(weightSetName(), "classic");
    EXPECT_TRUE(same(evalWeights, classicWeights));
    int entries = 0;
    for (int f = 0; f < weightFieldCount; ++f) entries += weightFields[f].count;
    EXPECT_EQ(entries, weightCount);
    // Material values as the position's own sums count them.
    for (int t = Pawn; t <= Queen; ++t) EXPECT_EQ(classicWeights.material[t - 1], materialValue[t]);
    char name[64];
    EXPECT_STREQ(weightName(0, name, sizeof name), "material[0]");
    EXPECT_STREQ(weightName(5, name, sizeof name), "pawnEnding");
    EXPECT_STREQ(weightName(8 + 63, name, sizeof name), "kingMiddle[63]");
    EXPECT_STREQ(weightName(weightCount - 1, name, sizeof name), "materialEnding[3]");
}

TEST_F(WeightsTest, SetsAreChosenByNameAndAnUnknownNameChangesNothing) {
    EXPECT_EQ(findWeightSet("classic"), &classicWeights);
    EXPECT_EQ(findWeightSet("tuned"), &tunedWeights);
    EXPECT_EQ(findWeightSet("Tuned"), nullptr);
    ASSERT_TRUE(useWeightSet("tuned"));
    EXPECT_STREQ(weightSetName(), "tuned");
    EXPECT_TRUE(same(evalWeights, tunedWeights));
    EXPECT_FALSE(useWeightSet("fitted"));
    EXPECT_FALSE(useWeightSet(""));
    EXPECT_STREQ(weightSetName(), "tuned");
    EXPECT_TRUE(same(evalWeights, tunedWeights));
}

// The fitted set differs from the classic one where it matters, so that
// choosing it changes the play.
TEST_F(WeightsTest, TunedSetScoresOtherwise) {
    EXPECT_FALSE(same(tunedWeights, classicWeights));
    EXPECT_EQ(tunedWeights.material[0], 100);   // the pawn anchors the scale
    load(middlegame);
    int classic = evaluateAfresh();
    useWeightSet("tuned");
    EXPECT_NE(evaluateAfresh(), classic);
}

// The pawn cache keeps values of the set it was filled under: a change of
// set must not let them through.
TEST_F(WeightsTest, ChangingTheSetForgetsThePawnCache) {
    for (const char* set : {"tuned", "classic", "tuned"}) {
        SCOPED_TRACE(set);
        load(middlegame);
        evaluate();   // fills the entry under the former set
        useWeightSet(set);
        EXPECT_EQ(evaluate(), evaluateAfresh());
    }
}

// Cached and fresh evaluations agree under the tuned set over a whole tree
// (its values stay within the cache's fields, and the material the position
// keeps in the set's values follows captures and promotions both ways).
int disagreements(int depth, int p, int side) {
    auto disagrees = [] { return evaluate() != evaluateAfresh() || evaluate() != evaluateAfresh(); };
    int bad = disagrees();
    walkLegalTree(depth, p, side, [&](int, int, int) {
        bad += disagrees();
        return true;
    });
    return bad;
}

TEST_F(WeightsTest, PawnCacheAgreesWithTheEvaluationUnderTheTunedSet) {
    useWeightSet("tuned");
    for (const char* fen : {middlegame, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"}) {
        SCOPED_TRACE(fen);
        load(fen);
        clearPawnCache();
        EXPECT_EQ(disagreements(3, 1, sideToMove), 0);
        EXPECT_EQ(placementMismatch(), nullptr);
    }
}

TEST_F(WeightsTest, SourceRoundTripsAndTheCompiledInFileReadsBack) {
    for (const EvalWeights* set : {&classicWeights, &tunedWeights}) {
        EvalWeights back = {};
        std::string reason;
        ASSERT_TRUE(parseWeightsSource(weightsSource(*set, "someWeights", "// header 1 2 3\n"), back, reason))
            << reason;
        EXPECT_TRUE(same(back, *set));
    }
    EvalWeights file = {};
    std::string reason;
    ASSERT_TRUE(parseWeightsSource(readFile(std::string(ORVEK_SOURCE_DIR) + "/eval/tunedweights.cpp"), file, reason))
        << reason;
    EXPECT_TRUE(same(file, tunedWeights));
}

TEST_F(WeightsTest, MalformedSourceIsRefusedAndChangesNothing) {
    std::string good = weightsSource(classicWeights, "w", "");
    size_t lastComma = good.rfind(',');
    // The last value and the comma after it.
    size_t lastDigit = good.find_last_of("0123456789");
    size_t lastValue = good.find_last_not_of("-0123456789", lastDigit) + 1;
    std::string oneShort = good.substr(0, lastValue) + good.substr(lastDigit + 2);
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "no \"EvalWeights NAME = {\" initializer"},
        {good.substr(0, good.size() / 2), "the initializer is not closed"},
        {good.substr(0, lastComma) + ", 7" + good.substr(lastComma), "values where the set has"},
        {oneShort, "values where the set has"},
        {good.substr(0, lastComma) + ", x" + good.substr(lastComma), "unexpected 'x'"},
    };
    for (const auto& c : cases) {
        EvalWeights w = tunedWeights;
        std::string reason;
        EXPECT_FALSE(parseWeightsSource(c.text, w, reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_TRUE(same(w, tunedWeights));
    }
}

}  // namespace
