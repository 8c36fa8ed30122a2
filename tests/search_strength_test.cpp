// Playing below full strength: the draw among the root moves (margin,
// chances, the number of moves), the level table, and whole searches at a
// level with a fixed seed: legal moves only, other moves than the best at
// the low levels, mates taken at the high ones, nothing changed without a
// level.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "frontend/state.h"
#include "search/stats.h"
#include "search/strength.h"
#include "search/think.h"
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

std::vector<ScoredMove> scores(std::initializer_list<int> values) {
    std::vector<ScoredMove> moves;
    Move m = 1;
    for (int v : values) moves.push_back(ScoredMove{m++, v});
    return moves;
}

TEST(StrengthDraw, EachDrawLandsOnTheMoveWhoseShareItFalls) {
    // 50 has the full chance (4096), 30 half of it (2048), -100 is outside
    // the margin, 40 three quarters (3072).
    struct Case {
        uint64_t draw;
        int expected;
    };
    const Case cases[] = {
        {0, 0}, {4095, 0}, {4096, 1}, {6143, 1}, {6144, 3}, {9215, 3}, {9216, 0},   // 9216 = the total: wraps
    };
    std::vector<ScoredMove> moves = scores({50, 30, -100, 40});
    for (const Case& c : cases)
        EXPECT_EQ(drawMove(moves, 40, 20, 10, c.draw), c.expected) << "draw " << c.draw;
}

TEST(StrengthDraw, OnlyMovesWithinTheMarginAndAmongTheBestFewTakePart) {
    struct Case {
        int margin, halving, choices;
        std::set<int> drawn;
    };
    // Scores: the best is the third move.
    std::vector<ScoredMove> moves = scores({10, -30, 60, 59, 0, 20});
    const Case cases[] = {
        {0, 20, 6, {2}},                  // no margin: the best only
        {1, 20, 6, {2, 3}},               // a margin of 1 admits 59
        {40, 20, 6, {2, 3, 5}},           // 20 is 40 below: on the margin, in
        {39, 20, 6, {2, 3}},
        {100, 20, 6, {0, 1, 2, 3, 4, 5}},
        {100, 20, 3, {2, 3, 5}},          // the three best
        {100, 20, 1, {2}},
        {100, 0, 6, {2}},                 // no halving: all chance on the best
    };
    for (const Case& c : cases) {
        std::set<int> drawn;
        for (uint64_t d = 0; d < 20000; d += 7) drawn.insert(drawMove(moves, c.margin, c.halving, c.choices, d));
        EXPECT_EQ(drawn, c.drawn) << "margin " << c.margin << " halving " << c.halving << " choices " << c.choices;
    }
}

TEST(StrengthDraw, ChanceHalvesForEveryHalvingBelowTheBest) {
    // 0, 25, 50 and 75 below the best with a halving of 25: 8:4:2:1 shares.
    std::vector<ScoredMove> moves = scores({100, 75, 50, 25});
    int counts[4] = {0, 0, 0, 0};
    const uint64_t total = 4096 + 2048 + 1024 + 512;
    for (uint64_t d = 0; d < total; d++) counts[drawMove(moves, 100, 25, 4, d)]++;
    EXPECT_EQ(counts[0], 4096);
    EXPECT_EQ(counts[1], 2048);
    EXPECT_EQ(counts[2], 1024);
    EXPECT_EQ(counts[3], 512);
}

TEST(StrengthLevels, WeakerLevelsSearchLessAndChooseMoreFreely) {
    StrengthLevel previous = strengthLevel(weakestElo);
    EXPECT_GT(previous.margin, 0);
    EXPECT_GT(previous.choices, 1);
    for (int elo = weakestElo + 10; elo <= strongestElo; elo += 10) {
        StrengthLevel level = strengthLevel(elo);
        SCOPED_TRACE(elo);
        EXPECT_EQ(level.elo, elo);
        EXPECT_LE(level.margin, previous.margin);
        EXPECT_LE(level.halving, previous.halving);
        EXPECT_LE(level.choices, previous.choices);
        // A search bound by depth or by nodes, never by neither below the top.
        if (elo < strongestElo) {
            EXPECT_TRUE(level.depth > 0 || level.nodes > 0);
        }
        if (previous.depth > 0 && level.depth > 0) {
            EXPECT_GE(level.depth, previous.depth);
        }
        if (previous.nodes > 0 && level.nodes > 0) {
            EXPECT_GE(level.nodes, previous.nodes);
        }
        if (previous.depth == 0 && previous.nodes > 0) {
            EXPECT_EQ(level.depth, 0);   // once bound by nodes alone, never again by depth
        }
        previous = level;
    }
}

TEST(StrengthLevels, TheStrongestIsTheFullStrength) {
    StrengthLevel top = strengthLevel(strongestElo);
    EXPECT_EQ(top.depth, 0);
    EXPECT_EQ(top.nodes, 0u);
    EXPECT_EQ(top.margin, 0);
    EXPECT_FALSE(isValidElo(weakestElo - 1));
    EXPECT_TRUE(isValidElo(weakestElo));
    EXPECT_TRUE(isValidElo(strongestElo));
    EXPECT_FALSE(isValidElo(strongestElo + 1));
}

class StrengthSearchTest : public TableSuite<4> {
protected:
    void SetUp() override {
        prepareFrontEnd();
        seedStrengthRandom(18);
    }
    void TearDown() override { strength = StrengthSetting{false, strongestElo}; }

    // The move think plays on fen with the limits a game at this level gets;
    // its score in *score.
    Move play(const char* fen, bool limited, int elo, int* score = nullptr, int32_t* nodes = nullptr) {
        setupFen(fen);
        clearTable();
        clearSearchState();
        strength = StrengthSetting{limited, elo};
        thinkLimits = ThinkLimits{0, false, false, false, true};
        thinkLimits.maxDepth = 5;
        applyStrength(thinkLimits);
        int s = think(sideToMove);
        if (score) *score = s;
        if (nodes) *nodes = searchStats.nodeCount;
        return pvRows[1][0].move;
    }

    // The level's own best move: its search without the draw.
    Move levelBest(const char* fen, int elo, int* score = nullptr) {
        setupFen(fen);
        clearTable();
        clearSearchState();
        strength = StrengthSetting{true, elo};
        thinkLimits = ThinkLimits{0, false, false, false, true};
        thinkLimits.maxDepth = 5;
        applyStrength(thinkLimits);
        EXPECT_NE(thinkLimits.chooseMove, nullptr);
        thinkLimits.chooseMove = nullptr;
        int s = think(sideToMove);
        if (score) *score = s;
        return pvRows[1][0].move;
    }

    static bool isLegal(Move m) {
        MoveList list;
        generateLegalMoves(1, sideToMove, list);
        for (int i = 0; i < list.count; i++)
            if (list.entries[i].move == m) return true;
        return false;
    }
};

const auto& positions = playablePositions;

// The scoring pass searches a checking move with the other side in check:
// the check extension lets one ply see the fork win the rook. (It once asked
// whether the mover's own king was attacked: no extension, a stand-pat in
// check, and the fork scored as a lost knight.)
TEST_F(StrengthSearchTest, TheScoringPassSeesTheCheckItGives) {
    setupFen("r3k3/8/8/1N6/8/8/8/6K1 w - - 0 1");
    clearTable();
    clearSearchState();
    thinkLimits = ThinkLimits{0, false, false, false, true};
    MoveList& root = position.moveLists[1];
    generateLegalMoves(1, White, root);
    int fork = -1;
    for (int i = 0; i < root.count; i++)
        if (text(root.entries[i].move) == "b5c7") fork = i;
    ASSERT_GE(fork, 0);
    MoveEntry entry = root.entries[fork];
    int score = scoreRootMove(entry, 1, White, -infinity);
    EXPECT_GT(score, 200) << "the knight fork wins the rook";
    EXPECT_EQ(position.inCheckAt[2], 1);
}

TEST_F(StrengthSearchTest, LowLevelsPlayLegalMovesOtherThanTheBest) {
    for (int elo : {weakestElo, 1000, 1200}) {
        int otherMoves = 0;
        for (const char* fen : positions) {
            SCOPED_TRACE(std::string(fen) + " at " + std::to_string(elo));
            Move best = levelBest(fen, elo);
            for (int game = 0; game < 4; game++) {
                Move m = play(fen, true, elo);
                EXPECT_TRUE(isLegal(m)) << text(m);
                if (m != best) otherMoves++;
            }
        }
        EXPECT_GT(otherMoves, 0) << "level " << elo << " always played the best move";
    }
}

TEST_F(StrengthSearchTest, TheMoveDrawnScoresWithinTheMarginOfTheLevelsBest) {
    for (int elo : {weakestElo, 1350, 1650}) {
        StrengthLevel level = strengthLevel(elo);
        for (const char* fen : positions) {
            SCOPED_TRACE(std::string(fen) + " at " + std::to_string(elo));
            int bestScore = 0, score = 0;
            levelBest(fen, elo, &bestScore);
            play(fen, true, elo, &score);
            EXPECT_GE(score, bestScore - level.margin);
            EXPECT_LE(score, bestScore);
        }
    }
}

TEST_F(StrengthSearchTest, MateInOneIsTakenAtTheHigherLevels) {
    const char* const mates[][2] = {
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8"},
        {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1"},
    };
    for (int elo : {1200, 1350, 1500, 1650, 1800, strongestElo}) {
        for (const auto& mate : mates) {
            SCOPED_TRACE(std::string(mate[0]) + " at " + std::to_string(elo));
            for (int game = 0; game < 3; game++) {
                int score = 0;
                EXPECT_EQ(text(play(mate[0], true, elo, &score)), mate[1]);
                EXPECT_GE(score, 29950);
            }
        }
    }
}

TEST_F(StrengthSearchTest, WithoutALevelOrAtTheTopTheSearchIsUntouched) {
    for (const char* fen : positions) {
        SCOPED_TRACE(fen);
        int32_t plainNodes = 0, topNodes = 0, offNodes = 0;
        int plainScore = 0, topScore = 0, offScore = 0;
        setupFen(fen);
        clearTable();
        clearSearchState();
        thinkLimits = ThinkLimits{0, false, false, false, true};
        thinkLimits.maxDepth = 5;
        plainScore = think(sideToMove);
        plainNodes = searchStats.nodeCount;
        Move plain = pvRows[1][0].move;
        Move top = play(fen, true, strongestElo, &topScore, &topNodes);
        Move off = play(fen, false, weakestElo, &offScore, &offNodes);
        EXPECT_EQ(top, plain);
        EXPECT_EQ(off, plain);
        EXPECT_EQ(topNodes, plainNodes);
        EXPECT_EQ(offNodes, plainNodes);
        EXPECT_EQ(topScore, plainScore);
        EXPECT_EQ(offScore, plainScore);
    }
}

TEST_F(StrengthSearchTest, AnalysisIsNeverWeakened) {
    strength = StrengthSetting{true, weakestElo};
    ThinkLimits limits{0, false, false, false, true};
    limits.analysis = true;
    applyStrength(limits);
    EXPECT_EQ(limits.maxDepth, 0);
    EXPECT_EQ(limits.nodeLimit, 0u);
    EXPECT_EQ(limits.chooseMove, nullptr);
}

TEST_F(StrengthSearchTest, TheLevelNeverLoosensTighterLimits) {
    strength = StrengthSetting{true, weakestElo};
    ThinkLimits limits{0, false, false, false, true};
    applyStrength(limits);
    EXPECT_EQ(limits.maxDepth, strengthLevel(weakestElo).depth);
    strength = StrengthSetting{true, 1650};
    ThinkLimits fewNodes{0, false, false, false, true};
    fewNodes.nodeLimit = 100;
    applyStrength(fewNodes);
    EXPECT_EQ(fewNodes.nodeLimit, 100u);
    ThinkLimits many{0, false, false, false, true};
    many.nodeLimit = 100000000;
    applyStrength(many);
    EXPECT_EQ(many.nodeLimit, strengthLevel(1650).nodes);
}

}  // namespace
