// Root search and iterative deepening: mates, the one-move rule, fail-high
// and fail-low lines in both modes, thinking output, the answer to "." and
// the hand-back of other input; the time budget and its single extension.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "frontend/state.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "search/stats.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "support/frontend_harness.h"
#include "support/runner.h"
#include "support/table_suite.h"

namespace {

// 1. Qxf7 is mate at once: the bishop on c4 guards f7, so the king cannot take the queen.
const char* const mateInOne = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4";
// 1. Nf6+ gxf6 2. Bxf7 mate; the search first fails high on Nf6 at depth 2.
const char* const mateInTwo = "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1";
// White has 20 legal moves here, the total that the fail-low and stat01 patterns below rely on.
const char* const startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Gives a move as from-square and to-square, such as h5f7. The std::string return copies the
// characters out before the local buffer goes away.
std::string text(Move m) {
    char buffer[8];
    moveText(m, buffer, false);
    return buffer;
}

// Each test starts from reset limits and then calls load and run. The search works on globals
// (position, table, pvRows, thinkLimits), so whatever a test leaves in them is visible to the next
// one until it is reset.
class ThinkTest : public TableSuite<4> {
protected:
    void SetUp() override {
        prepareFrontEnd();
        // Fields not listed in the braces return to their defaults, so a test that turned post off
        // or set a clock does not affect the next one.
        thinkLimits = ThinkLimits{0, false, false, false, false};
    }

    // The table and search state are cleared along with the position. Otherwise results of an
    // earlier search could change the iterations, node counts and printed lines that the tests
    // match.
    void load(const char* fen) {
        setupFen(fen);
        clearTable();
        clearSearchState();
    }

    // Runs think on the loaded position and returns what it printed.
    std::string run(int* score = nullptr) {
        int s = 0;
        std::string out = captureStdout([&] { s = think(sideToMove); });
        if (score) *score = s;
        return out;
    }

    // Tries the move on the board and takes it back, so the position is unchanged afterwards.
    // generateCastling is not called, so use this only where castling cannot be the answer, as in
    // the positions it is given here.
    static bool isLegalHere(Move m) {
        MoveList list;
        // Both generators add to this one list, so its count must start at zero.
        list.count = 0;
        generateCaptures(1, sideToMove, list);
        generateQuietMoves(sideToMove, list);
        for (int i = 0; i < list.count; i++) {
            if (list.entries[i].move != m) continue;
            makeMove(1, list.entries[i], sideToMove);
            // sideToMove still names the side that just moved, so this asks whether the mover left
            // its own king in check.
            bool legal = !inCheck(sideToMove);
            unmakeMove(list.entries[i], sideToMove);
            return legal;
        }
        return false;
    }
};

TEST_F(ThinkTest, MateInOneStopsAfterTheFirstIteration) {
    load(mateInOne);
    int score = 0;
    std::string out = run(&score);
    EXPECT_GE(score, 29950);
    EXPECT_EQ(text(pvRows[1][0].move), "h5f7");
    EXPECT_NE(out.find("Mate\n"), std::string::npos);
    EXPECT_EQ(out.find("[2]"), std::string::npos);
    // Stopping early on a mate leaves the counter one below the iteration that was completed: 0
    // after iteration 1. A stop at maxDepth leaves it equal to that depth.
    EXPECT_EQ(iterationDepth, 0);
}

TEST_F(ThinkTest, MateInTwoIsFoundAndAnnounced) {
    load(mateInTwo);
    int score = 0;
    std::string out = run(&score);
    EXPECT_GE(score, 29950);
    EXPECT_EQ(text(pvRows[1][0].move), "d5f6");
    EXPECT_NE(out.find("Mate\n"), std::string::npos);
}

TEST_F(ThinkTest, AnalysisDoesNotStopAtAMate) {
    load(mateInOne);
    thinkLimits.analysis = true;
    // With analysis on, a mate no longer ends the search, so the depth limit has to.
    thinkLimits.maxDepth = 3;
    std::string out = run();
    EXPECT_EQ(out.find("Mate"), std::string::npos);
    EXPECT_EQ(iterationDepth, 3);
}

TEST_F(ThinkTest, OneLegalMoveEndsAfterIterationFour) {
    load("k7/8/8/8/8/8/1q6/K7 w - - 0 1");   // Kxb2 is the only move
    std::string out = run();
    EXPECT_NE(out.find(" [4] ("), std::string::npos);
    EXPECT_EQ(out.find(" [5] ("), std::string::npos);
    EXPECT_EQ(text(pvRows[1][0].move), "a1b2");
    // Iteration 4 was printed, yet the counter reads 3, as with the early stop on a mate.
    EXPECT_EQ(iterationDepth, 3);
}

TEST_F(ThinkTest, MaxDepthEndsAfterThatIteration) {
    load(startFen);
    thinkLimits.maxDepth = 3;
    std::string out = run();
    EXPECT_EQ(iterationDepth, 3);
    EXPECT_NE(out.find(" [3] ("), std::string::npos);
    EXPECT_EQ(out.find(" [4] ("), std::string::npos);
    EXPECT_TRUE(isLegalHere(pvRows[1][0].move));
}

// The bracket holds the iteration, the parentheses the root move's number out of 45. Nf6 is number
// 30, hence (30/45) on the fail-high line. The console shows the mate score 30000 as 300.00.
TEST_F(ThinkTest, ConsoleLinesHaveTheirShapes) {
    load(mateInTwo);
    std::string out = run();
    // new best move, fail high
    EXPECT_TRUE(std::regex_search(
        out, std::regex("\r \\[1\\] \\( ?\\d+/45\\)  n: +\\d+ +\\d+\\.\\d\\d +-?\\d+\\.\\d\\d (\\w{4} )+\n")))
        << out;
    EXPECT_TRUE(std::regex_search(
        out, std::regex("\r \\[2\\] \\(30/45\\)  n: +\\d+ +\\d+\\.\\d\\d        \\+\\+ d5f6!\n")))
        << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("\r \\[2\\] \\(30/45\\)  n: .*  300\\.00 d5f6 g7f6 c4f7 \n")))
        << out;
    // The log has its own layout: no carriage return, the iteration padded to two places, and one
    // space before "n:" instead of two.
    std::string log = currentLog();
    EXPECT_TRUE(std::regex_search(log, std::regex("\\[ 2\\] \\(30/45\\) n: +\\d+ +\\d+\\.\\d\\d        \\+\\+ d5f6!\n")))
        << log;
}

TEST_F(ThinkTest, ConsoleFailLowLine) {
    load(startFen);
    thinkLimits.maxDepth = 2;
    std::string out = run();
    // the depth-2 window around the depth-1 score is missed low
    EXPECT_TRUE(std::regex_search(
        out, std::regex("\r \\[2\\] \\( 1/20\\)  n: +\\d+ +\\d+\\.\\d\\d       --  \\w{4}\\?\n")))
        << out;
    EXPECT_TRUE(std::regex_search(currentLog(), std::regex("\\[ 2\\] \\( 1/20\\) n: .*        -- \\w{4}\\?\n")));
}

// The same search as on the console, but scores are plain integers: 30000 where the console shows
// 300.00. The log keeps its classic layout in this mode.
TEST_F(ThinkTest, XboardLinesWithAndWithoutPost) {
    load(mateInTwo);
    thinkLimits.xboardOutput = true;
    std::string posted = run();
    EXPECT_TRUE(std::regex_search(posted, std::regex("(^|\n)1 -?\\d+ \\d+ \\d+ (\\w{4} )+\n"))) << posted;
    EXPECT_TRUE(std::regex_search(posted, std::regex("\n2 -?\\d+ \\d+ \\d+ d5f6!\n"))) << posted;
    EXPECT_TRUE(std::regex_search(posted, std::regex("\n2 30000 \\d+ \\d+ d5f6 g7f6 c4f7 \n"))) << posted;
    EXPECT_EQ(posted.find('\r'), std::string::npos);
    EXPECT_NE(currentLog().find("] (30/45) n: "), std::string::npos);

    // Loading again clears the table, so the second run searches afresh and still fails high on
    // d5f6 at iteration 2.
    load(mateInTwo);
    thinkLimits.post = false;
    std::string quiet = run();
    // regex_match must cover the whole output: with post off, just the fail-high line and "Mate"
    // remain.
    EXPECT_TRUE(std::regex_match(quiet, std::regex("2 -?\\d+ \\d+ \\d+ d5f6!\nMate\n"))) << quiet;
}

TEST_F(ThinkTest, XboardFailLowAndAnalysisLines) {
    load(startFen);
    thinkLimits.xboardOutput = true;
    thinkLimits.analysis = true;
    thinkLimits.maxDepth = 2;
    std::string out = run();
    EXPECT_TRUE(std::regex_search(out, std::regex("\n2 -?\\d+ \\d+ \\d+ \\w{4}\\?\n"))) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("(^|\n)1 -?\\d+ \\d+ \\d+ \\((\\w{4} )+\n"))) << out;
    // The last three numbers are the iteration, the root moves still to search and their total: 19
    // of 20 left after the first move, 0 of 20 at the end of iteration 2.
    EXPECT_TRUE(std::regex_search(out, std::regex("(^|\n)stat01: \\d+ \\d+ 1 19 20\n"))) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("\nstat01: \\d+ \\d+ 2 0 20\n"))) << out;
}

// No depth limit is set, so it is "quit" that has to end this search. The dot is consumed and
// answered, and the search goes on.
TEST_F(ThinkTest, StatusRequestIsAnsweredAndOtherInputEndsTheSearch) {
    load(startFen);
    thinkLimits.xboardOutput = true;
    thinkLimits.analysis = true;
    thinkLimits.pollInput = true;
    feedInput(".\nquit\n");
    std::string out = run();
    // exactly one status line: no "(", "!" or "?" in it
    std::regex status("(^|\n)\\d+ -?\\d+ \\d+ \\d+ (\\w{4} )*\n");
    auto begin = std::sregex_iterator(out.begin(), out.end(), status);
    EXPECT_EQ(std::distance(begin, std::sregex_iterator()), 1) << out;
    // The word that ended the search must still be unread, so that the caller can act on it. The
    // log names just its first letter.
    char token[tokenSize];
    ASSERT_TRUE(readInputToken(token, sizeof token));
    EXPECT_STREQ(token, "quit");
    std::string log = currentLog();
    EXPECT_NE(log.find("Interrompu pour: .\n"), std::string::npos);
    EXPECT_NE(log.find("Interrompu pour: q\nAbort est a true\n"), std::string::npos);
    EXPECT_TRUE(isLegalHere(pvRows[1][0].move));
}

// pollInput is off here, so the waiting "quit" neither cuts the search short of depth 4 nor
// disappears from the input.
TEST_F(ThinkTest, ToolSearchesNeverReadInput) {
    load(startFen);
    thinkLimits.maxDepth = 4;
    feedInput("quit\n");
    run();
    EXPECT_EQ(iterationDepth, 4);
    char token[tokenSize];
    ASSERT_TRUE(readInputToken(token, sizeof token));
    EXPECT_STREQ(token, "quit");
}

TEST_F(ThinkTest, MoveLeftIsLegalInTheNewPosition) {
    load(mateInTwo);
    thinkLimits.maxDepth = 3;
    run();
    // the row now holds a line of another position
    load("8/8/8/4k3/8/8/3P4/4K3 b - - 0 1");
    // The planted score 123 marks the old entry. After the search, both move and score must come
    // from the new position.
    pvRows[1][0] = MoveEntry{pvRows[1][0].move, 123};
    thinkLimits.maxDepth = 1;
    int score = 0;
    run(&score);
    EXPECT_TRUE(isLegalHere(pvRows[1][0].move));
    EXPECT_EQ(score, pvRows[1][0].score);
}

TEST_F(ThinkTest, NoLegalMoveLeavesNoMove) {
    load("k7/8/1Q6/8/8/8/8/K7 b - - 0 1");   // stalemate
    // Starting from 1 shows that the 0 for stalemate was really returned by think.
    int score = 1;
    EXPECT_EQ(run(&score), "");
    EXPECT_EQ(score, 0);
    EXPECT_EQ(pvRows[1][0].move, 0u);
    load("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");   // mate
    run(&score);
    EXPECT_EQ(score, -30000);
    EXPECT_EQ(pvRows[1][0].move, 0u);
}

// ---- time control ----

struct BudgetCase {
    int time, perControl, ply, budget;
};

// Moves left are perControl - (ply / 2) % perControl - 1, raised to 4 when that gives 0 or 1; the
// budget is time divided by this, rounded down. Ply 100 is 50 moves in: 80 - 50 - 1 = 29, and
// 30000 / 29 = 1034. At ply 160 the remainder is 0 again, so 79 are left and the budget is 379.
// Times are in centiseconds.
TEST(TimeControl, BudgetSharesTheClockOverTheMovesLeft) {
    const BudgetCase cases[] = {
        {30000, 80, 0, 379},     // 79 moves left
        {30000, 80, 1, 379},
        {30000, 80, 100, 1034},  // 29 moves left
        {30000, 80, 156, 7500},  // 1 left becomes 4
        {30000, 80, 158, 7500},  // 0 left becomes 4
        {30000, 80, 160, 379},   // the next control
        {30000, 1, 0, 7500},
        {30000, 1, 37, 7500},
        {6000, 40, 0, 153},
    };
    thinkLimits = ThinkLimits{0, false, false, true, false};
    for (const BudgetCase& c : cases) {
        thinkLimits.clockCs = c.time;
        thinkLimits.movesPerControl = c.perControl;
        position.ply = c.ply;
        computeTimeBudget();
        EXPECT_EQ(timeBudget, c.budget) << c.time << " " << c.perControl << " " << c.ply;
    }
    position.ply = 0;
}

// A drop of more than 40 doubles the budget once: 379 + 379 = 758. A timeextension other than zero
// then marks the extension as used.
TEST(TimeControl, OneExtensionWhenTheScoreDrops) {
    prepareFrontEnd();
    timeBudget = 379;
    timeextension = 0;
    prev_root_score = 41;
    root_score = 0;
    EXPECT_FALSE(extendOrStop());
    EXPECT_EQ(timeBudget, 758);
    EXPECT_EQ(timeextension, 379);
    EXPECT_NE(currentLog().find("root_score = 0, prev_root_score = 41, timeextension = 0\n"
                                "timeextension = 379\n"),
              std::string::npos);
    EXPECT_TRUE(extendOrStop());   // a second expiry stops
    EXPECT_EQ(timeBudget, 758);

    // The mark is cleared so that the stop below is due to the size of the drop and not to an
    // extension already used.
    timeextension = 0;
    prev_root_score = 40;
    std::string before = currentLog();
    EXPECT_TRUE(extendOrStop());   // a drop of exactly 40 stops at once
    EXPECT_EQ(timeextension, 0);
    EXPECT_EQ(currentLog(), before);
}

// The drop of 500 would earn an extension, but doubling a budget of 0 adds nothing, so the search
// must stop.
TEST(TimeControl, EmptyBudgetIsNotExtended) {
    prepareFrontEnd();
    timeBudget = 0;
    timeextension = 0;
    prev_root_score = 500;
    root_score = 0;
    EXPECT_TRUE(extendOrStop());
}

// A cleared table must think exactly like a freshly allocated one: the same
// lines, node counts and table statistics, even when every entry of the
// earlier search is still in memory with the very keys asked for, and when
// the clears have brought the table back to the generation those entries
// were written in.
TEST_F(ThinkTest, ClearedTableThinksLikeAFreshOne) {
    const char* const fens[] = {
        "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    struct Outcome {
        std::string lines;
        int32_t nodes, hits, collisions;
    };
    // Unlike load, this leaves the table alone, so each caller decides what state the search
    // meets.
    auto searchOnce = [&](const char* fen) {
        setupFen(fen);
        clearSearchState();
        thinkLimits.maxDepth = 5;
        std::string out = run();
        // The elapsed time is the one field that may differ.
        out = std::regex_replace(out, std::regex("(n: +\\d+ +)\\d+\\.\\d\\d"), "$1T");
        return Outcome{out, searchStats.nodeCount, searchStats.ttHits, searchStats.ttCollisions};
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        captureStdout([] {
            // A real reallocation, so no entry of an earlier search survives. The size argument
            // matches the fixture's. A failed ASSERT in the lambda leaves only the lambda, not the
            // test.
            destroyTable();
            ASSERT_TRUE(createTable(4));
        });
        clearTable();
        Outcome fresh = searchOnce(fen);
        // Without table hits, the comparisons below would say nothing about the table.
        ASSERT_GT(fresh.hits, 0);

        // Filled by the same search, then cleared once.
        clearTable();
        Outcome cleared = searchOnce(fen);
        EXPECT_EQ(cleared.lines, fresh.lines);
        EXPECT_EQ(cleared.nodes, fresh.nodes);
        EXPECT_EQ(cleared.hits, fresh.hits);
        EXPECT_EQ(cleared.collisions, fresh.collisions);

        // Filled again, then cleared until the generation number of the
        // entries just written is the current one again.
        for (int i = 0; i < transpositionTable.indexMask; i++) clearTable();
        // If even one stale entry were accepted here, the hits and probably the node count would
        // differ from the fresh run.
        Outcome wrapped = searchOnce(fen);
        EXPECT_EQ(wrapped.lines, fresh.lines);
        EXPECT_EQ(wrapped.nodes, fresh.nodes);
        EXPECT_EQ(wrapped.hits, fresh.hits);
        EXPECT_EQ(wrapped.collisions, fresh.collisions);
    }
}

TEST(TimeControl, TimeSpentOnlyAfterTheBudget) {
    prepareFrontEnd();
    searchStartCs = centiseconds();
    timeextension = 0;
    // Equal scores mean no drop, so no extension can hide the expiry tested below.
    prev_root_score = root_score = 0;
    timeBudget = 1000000;   // far beyond this test
    EXPECT_FALSE(timeSpent());
    // Less than a centisecond may have passed since the start, so an elapsed time equal to the
    // budget has to count as spent.
    timeBudget = 0;
    EXPECT_TRUE(timeSpent());
}

// End of input counts as waiting, so a search that polls notices that its input has closed. Asking
// does not consume anything: "go" is still read afterwards, past the blanks and the empty line.
TEST(TimeControl, ClosedInputCountsAsWaiting) {
    prepareFrontEnd();
    feedInput("");
    EXPECT_NE(inputWaiting(), 0);
    feedInput("  \n go\n");
    EXPECT_NE(inputWaiting(), 0);
    char token[tokenSize];
    ASSERT_TRUE(readInputToken(token, sizeof token));
    EXPECT_STREQ(token, "go");
}

}  // namespace
