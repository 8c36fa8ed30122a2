// Static evaluation: whole scores and each term on small hand-made positions,
// every case also checked on the colour-flipped position.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/eval.h"
#include "eval/evalcache.h"
#include "eval/pawncache.h"
#include "search/stats.h"
#include "support/legal_tree.h"
#include "tools/eval_samples.h"

namespace {

class EvalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildHighBit16();
        generateKeys();
    }

    // Loads the FEN and builds the pawn records the single terms read.
    static void load(const std::string& fen) {
        char error[256] = "";
        ASSERT_TRUE(loadFen(fen.c_str(), error)) << fen << ": " << error;
        buildPawnFileRecords();
    }
};

// The same position with the colours exchanged and the board turned over:
// ranks in reverse order, upper and lower case swapped, the other side to move.
std::string flipColours(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side;
    in >> placement >> side;
    std::vector<std::string> ranks;
    std::istringstream rows(placement);
    for (std::string rank; std::getline(rows, rank, '/');) ranks.push_back(rank);
    std::reverse(ranks.begin(), ranks.end());
    std::string flipped;
    for (const std::string& rank : ranks) {
        if (!flipped.empty()) flipped += '/';
        for (char c : rank)
            flipped += isupper((unsigned char)c) ? (char)tolower(c) : (char)toupper(c);
    }
    return flipped + (side == "w" ? " b" : " w") + " - - 0 1";
}

struct Case {
    const char* fen;
    int expected;
};

const char* const startPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

TEST_F(EvalTest, WholeScore) {
    const Case cases[] = {
        {startPosition, 0},
        {afterE4, 53},                                   // 48 pawn table, 5 f1 bishop mobility
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", -50},          // bare kings: no draw knowledge
        {"4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1", -50},      // equal pawn ending
        {"4k3/4p3/8/8/8/8/4P3/4K3 b - - 0 1", -50},      // the side to move plays no part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        load(c.fen);
        EXPECT_EQ(evaluate(), c.expected);
    }
}

TEST_F(EvalTest, MaterialTerms) {
    const Case cases[] = {
        {"4k3/8/8/8/8/8/PP6/4K3 w - - 0 1", 250},        // more pawns in a pawn ending
        {"4k3/pp6/8/8/8/8/P7/4K3 w - - 0 1", -150},      // fewer pawns: -50 too
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", -50},
        {"4k3/r7/8/8/8/8/8/3NK2R w - - 0 1", 315},       // R+N vs R: -5 per Black piece
        {"3nk2r/8/8/8/8/8/R7/4K3 w - - 0 1", -315},
        {"4k3/ppppp3/8/8/8/8/8/R3K3 w - - 0 1", 30},     // rook against five pawns
        {"r3k3/8/8/8/8/8/PPPPP3/4K3 w - - 0 1", -30},
        {"4k3/pppppp2/8/8/8/8/8/R3K3 w - - 0 1", -100},  // unequal material: no bonus
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        load(c.fen);
        EXPECT_EQ(materialScore(), c.expected);
    }
}

// Each case gives the White king term; the flipped position must give the
// same Black king term.
TEST_F(EvalTest, KingTerms) {
    const Case cases[] = {
        // Castled king behind intact pawns, all 4000 of Black's material: 4000*30/3100.
        {"rnbqkbnr/pppppppp/8/8/8/8/5PPP/6K1 w kq - 0 1", 38},
        // f-file: own pawn on f4 (-20), no Black pawn (-15): -35 halves to -17,
        // v = 13, Black has 3900: 16 (with -18 it would be 15).
        {"rnbqkbnr/ppppp1pp/8/8/5P2/8/6PP/6K1 w - - 0 1", 16},
        // King in the centre with three pawnless files: v = -30, 3700*-30/3100
        // truncates to -35.
        {"rnbqkbnr/ppp3pp/8/8/8/8/PPP3PP/4K3 w - - 0 1", -35},
        // Black has exactly 1400 in pieces (queen and rook, plus pawns):
        // the ending table.
        {"r2qk3/pppppppp/8/8/8/8/5PPP/6K1 w - - 0 1", 10},
        // 1720 in pieces keeps the middle-game term: 2520*30/3100.
        {"rn1qk3/pppppppp/8/8/8/8/5PPP/6K1 w - - 0 1", 24},
        // No Black pawns at all: -15 on every shelter file, v = -7, 1720*-7/3100.
        {"rn1qk3/8/8/8/8/8/5PPP/6K1 w - - 0 1", -3},
        // Fianchetto hole on g3 without a bishop: v = -20 - 10 - 20, 4000*-50/3100.
        {"rnbqkbnr/pppppppp/8/8/8/6P1/5P1P/5K2 w - - 0 1", -64},
        // ... and with a bishop to cover it: v = -30.
        {"rnbqkbnr/pppppppp/8/8/8/6P1/4BP1P/5K2 w - - 0 1", -38},
        // Queen side: b3 hole, king c1: v = 20 - 10 - 20.
        {"rnbqkbnr/pppppppp/8/8/8/1P6/P1P5/2K5 w - - 0 1", -12},
        // Enemy pawns close to the shelter: h3 (-10), g4 (-5), no f-pawn
        // (-15 halved): v = 8, Black has 3900.
        {"rnbqkbnr/ppppp3/8/8/6p1/7p/5PPP/6K1 w - - 0 1", 10},
        // No shelter at all: -25 on each file, v = 30 - 25 - 25 - 12.
        {"rnbqkbnr/pppppppp/8/8/8/8/8/6K1 w - - 0 1", -41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        load(c.fen);
        EXPECT_EQ(whiteKingScore(), c.expected);
        load(flipColours(c.fen));
        EXPECT_EQ(blackKingScore(), c.expected) << "flipped";
    }
}

TEST_F(EvalTest, PawnStructure) {
    const Case cases[] = {
        {"k7/8/8/8/4P3/8/8/K7 w - - 0 1", 18},           // table 8, isolated, passed 30
        {"k7/8/8/8/8/4P3/3PP3/K7 w - - 0 1", -70},       // doubled e-pawn, nothing backward
        {"k7/8/8/8/8/4P3/2P5/K7 w - - 0 1", -30},        // two isolated pawns
        {"k7/8/8/8/8/8/PPPPPPPP/K7 w - - 0 1", -20},     // all eight: -20
        {"k7/8/4p3/3P4/8/8/8/K7 w - - 0 1", 30},         // e6 stops d5 from being passed
        {"k7/3p4/8/3P4/8/8/8/K7 w - - 0 1", 50},
        {"k7/8/8/8/8/3P4/4P3/K7 w - - 0 1", -42},        // e2 is backward behind d3
        {"k7/8/3p4/8/3P4/8/8/K7 w - - 0 1", 28},         // d6 and d4 block each other
        {"k7/8/8/2p5/3P4/8/8/K7 w - - 0 1", 2},          // c5 stands in front of d4
        {"k7/8/8/8/2pP4/8/8/K7 w - - 0 1", -11},         // level neighbours: both passed
        {startPosition, 0},
        {afterE4, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        load(c.fen);
        EXPECT_EQ(pawnStructureScore(), c.expected);
        load(flipColours(c.fen));
        EXPECT_EQ(pawnStructureScore(), -c.expected) << "flipped";
    }
}

TEST_F(EvalTest, PieceTerms) {
    const Case cases[] = {
        {"7k/8/8/8/3B4/8/8/K7 b - - 0 1", 22},           // a1 holds White's king, h8 counts
        {"7k/8/8/2P5/3B4/4P3/8/K7 b - - 0 1", 18},       // blocked, two pawns on its colour
        {"7k/8/8/8/8/8/8/K1B2B2 w - - 0 1", -6},         // pair 20, tables -40, mobility 14
        {"7k/8/2P1P3/3N4/8/8/8/K7 w - - 0 1", 18},       // outpost with two supporters
        {"7k/8/2P5/3N4/8/8/8/K7 w - - 0 1", 16},
        {"7k/8/8/3N4/2P1P3/8/8/K7 w - - 0 1", 10},       // pawns behind: no support
        {"7k/8/2P1p3/3N4/8/8/8/K7 w - - 0 1", 10},       // e6 can chase it away
        {"7k/8/8/8/8/8/8/K5N1 w - - 0 1", -30},
        {"7k/8/8/8/8/8/8/K3R3 w - - 0 1", 15},           // open file
        {"7k/8/4p3/8/8/8/8/K3R3 w - - 0 1", 10},         // half-open file
        {"7k/4R3/4p3/8/8/8/8/K7 w - - 0 1", 30},         // seventh rank
        {"7k/8/8/8/8/8/4P3/K3R3 w - - 0 1", 0},          // own pawn on the file
        {"7k/8/8/8/8/8/8/KBBB4 w - - 0 1", -19},         // three bishops: no pair bonus
        {"2b4k/8/8/8/8/8/8/K1B2B2 w - - 0 1", 7},        // pair against a lone bishop (-13)
        {"2b2b1k/p1p2p1p/1p6/8/8/8/8/K1B2B2 w - - 0 1", 0},   // pairs on both sides: none
        {startPosition, 0},
        {afterE4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        load(c.fen);
        EXPECT_EQ(pieceScore(), c.expected);
        load(flipColours(c.fen));
        EXPECT_EQ(pieceScore(), -c.expected) << "flipped";
    }
}

TEST_F(EvalTest, BishopPairShrinksWithOwnPawns) {
    // Bishops c1 and f1 shut in by b2, d2, e2, g2: tables -40, no mobility,
    // so only the pair bonus changes with the number of own pawns.
    const Case cases[] = {
        {"7k/8/8/8/8/8/1P1PP1P1/K1B2B2 w - - 0 1", -40 + 20},
        {"7k/8/8/8/8/P7/1P1PP1P1/K1B2B2 w - - 0 1", -40 + 18},
        {"7k/8/8/8/8/P6P/1P1PP1P1/K1B2B2 w - - 0 1", -40 + 12},
        {"7k/8/8/8/8/P5PP/1P1PP1P1/K1B2B2 w - - 0 1", -40 + 8},
        {"7k/8/8/8/8/P4PPP/1P1PP1P1/K1B2B2 w - - 0 1", -40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        load(c.fen);
        EXPECT_EQ(pieceScore(), c.expected);
    }
}

TEST_F(EvalTest, NinePawnsFromTheEditorGetNoPairBonus) {
    // The board editor can set up more pawns than a game allows; the pair
    // bonus must not read past its table.
    load("7k/8/8/8/8/P4PPP/1P1PP1P1/K1B2B2 w - - 0 1");
    int8_t board[64];
    std::copy(position.board, position.board + 64, board);
    board[41] = Pawn;   // b3
    clearPosition();
    std::copy(board, board + 64, position.board);
    setupPosition();
    buildPawnFileRecords();
    ASSERT_EQ(position.whiteCount[Pawn - 1], 9);
    EXPECT_EQ(pieceScore(), -40);
}

TEST_F(EvalTest, PawnFileRecords) {
    load("k7/4p3/8/4p3/1P2P3/8/1P2P3/K7 w - - 0 1");
    EXPECT_EQ(whiteRearPawnRow[2], 6);   // b2 behind b4
    EXPECT_EQ(whiteRearPawnRow[5], 6);   // e2 behind e4
    EXPECT_EQ(blackRearPawnRow[5], 1);   // e7 behind e5
    EXPECT_EQ(blackRearPawnRow[2], 7);   // no Black b-pawn
    EXPECT_EQ(whiteRearPawnRow[1], 0);   // no White a-pawn
    for (int sentinel : {0, 9}) {
        EXPECT_EQ(whiteRearPawnRow[sentinel], 0);
        EXPECT_EQ(blackRearPawnRow[sentinel], 7);
    }
}

// Swapping the colours negates every term (the king terms swap places); only
// the pawn-ending term is not symmetric, so positions with pieces are used.
TEST_F(EvalTest, ColourSymmetry) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "2r2rk1/1b2qppp/p3pn2/1p6/3N4/P1B1P3/1P2QPPP/2R2RK1 b - - 0 20",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "1k1r4/pp1n2pp/2p1b3/3pPp2/3P1P2/2NB4/PP4PP/2KR3R w - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        load(fen);
        int score = evaluate(), white = whiteKingScore(), black = blackKingScore();
        load(flipColours(fen));
        EXPECT_EQ(evaluate(), -score);
        EXPECT_EQ(whiteKingScore(), black);
        EXPECT_EQ(blackKingScore(), white);
    }
}

// The full search's added terms see both colours alike, and each case's
// first position is the better one for White by the term it shows.
TEST_F(EvalTest, FullTermsAreColourSymmetricAndPointTheRightWay) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "2r2rk1/1b2qppp/p3pn2/1p6/3N4/P1B1P3/1P2QPPP/2R2RK1 b - - 0 20",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "8/1P6/8/8/8/5k2/8/K7 w - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        load(fen);
        int score = evaluateFull(), terms = fullTerms();
        load(flipColours(fen));
        EXPECT_EQ(fullTerms(), -terms);
        EXPECT_EQ(evaluateFull(), -score);
    }
    struct Better {
        const char *what, *better, *worse;
    };
    const Better cases[] = {
        {"a rook on an open board", "4k3/8/8/8/8/8/8/3RK3 w - - 0 1", "4k3/8/8/8/8/8/PP6/RK6 w - - 0 1"},
        {"queen and rook at the king", "r5k1/5ppp/8/6Q1/8/8/7R/R5K1 w - - 0 1", "r5k1/5ppp/8/8/8/8/QR6/R5K1 w - - 0 1"},
        {"a knight attacked and not defended", "4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", "4k3/8/4p3/3n4/8/8/8/3RK3 w - - 0 1"},
        {"a pawn attacking a knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "4k3/8/8/3n4/8/4P3/8/4K3 w - - 0 1"},
        {"a pawn's safe double step would attack a knight", "4k3/8/8/3n4/8/8/2P5/4K3 w - - 0 1",
         "4k3/8/8/3n4/8/8/7P/4K3 w - - 0 1"},
        {"a passed pawn the king cannot catch", "7k/8/8/8/1P6/8/8/K7 w - - 0 1", "8/8/8/8/1P6/2k5/8/7K w - - 0 1"},
        {"a passed pawn with a free path", "4k3/8/8/1P6/8/8/8/4K2B w - - 0 1", "4k3/8/1B6/1P6/8/8/8/4K3 w - - 0 1"},
    };
    for (const Better& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.better);
        int better = fullTerms();
        load(c.worse);
        EXPECT_GT(better, fullTerms()) << better << " " << fullTerms();
    }
}

TEST_F(EvalTest, CountsOneEvaluationAndOneNodePerCall) {
    load(startPosition);
    searchStats.evalCount = 7;
    searchStats.nodeCount = 100;
    evaluate();
    EXPECT_EQ(searchStats.evalCount, 8);
    EXPECT_EQ(searchStats.nodeCount, 101);
    evaluate();
    EXPECT_EQ(searchStats.evalCount, 9);
    EXPECT_EQ(searchStats.nodeCount, 102);
    // The single terms, as the eval command prints them, count nothing.
    materialScore();
    whiteKingScore();
    pawnStructureScore();
    pieceScore();
    EXPECT_EQ(searchStats.evalCount, 9);
    EXPECT_EQ(searchStats.nodeCount, 102);
}

// ---- The pawn cache ----

// Walks the legal tree and compares, in every position, the cached
// evaluation (a miss, then a hit) with the evaluation computed afresh; with
// `fullCache`, the full search's cached evaluation with evaluateFull().
struct CacheWalker {
    int positions = 0;
    std::string failure;
    EvalCache* fullCache = nullptr;

    void check() {
        ++positions;
        int afresh = fullCache ? evaluateFull() : evaluateAfresh();
        int first = fullCache ? cachedEvaluateFull(*fullCache) : evaluate();
        int second = fullCache ? cachedEvaluateFull(*fullCache) : evaluate();
        if (failure.empty() && (first != afresh || second != afresh)) {
            char fen[128];
            int n = 0;
            for (int s = 0; s < 64; ++s) n += snprintf(fen + n, sizeof fen - n, "%d,", position.board[s]);
            failure = "board " + std::string(fen) + ": cached " + std::to_string(first) + "/" +
                      std::to_string(second) + ", afresh " + std::to_string(afresh);
        }
    }

    void walk(int depth, int p, int side) {
        check();
        walkLegalTree(depth, p, side, [&](int, int, int) {
            check();
            return failure.empty();
        });
    }
};

// Positions with every kind of term: the sample positions, the cases of the
// tests above (king shelter and holes, outposts, open files, passed and
// backward pawns), hand-set boards with pawns on the edge ranks, and every
// position of a three-ply tree below each of them, in both colours.
TEST_F(EvalTest, CachedEvaluationEqualsTheOneComputedAfresh) {
    std::vector<std::string> fens(samplePositions, samplePositions + sampleCount);
    const char* const more[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "2r2rk1/1b2qppp/p3pn2/1p6/3N4/P1B1P3/1P2QPPP/2R2RK1 b - - 0 20",
        "1k1r4/pp1n2pp/2p1b3/3pPp2/3P1P2/2NB4/PP4PP/2KR3R w - - 0 1",
        "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
        "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ - 0 6",
        "r4rk1/pp3ppp/2n5/3N4/3p4/1P4P1/P4P1P/R4RK1 w - - 0 20",
        "6k1/5p2/6p1/8/8/1P6/P5PP/6K1 w - - 0 40",
        "3k4/8/3N4/2P1P3/8/8/8/4K3 w - - 0 1",
        "k7/4p3/8/4p3/1P2P3/8/1P2P3/K7 w - - 0 1",
        "8/P6k/8/8/8/8/6p1/K7 w - - 0 1",
        "7k/8/8/8/8/P4PPP/1P1PP1P1/K1B2B2 w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    };
    fens.insert(fens.end(), more, more + sizeof more / sizeof more[0]);
    for (size_t i = 0, n = fens.size(); i < n; ++i) fens.push_back(flipColours(fens[i]));

    clearPawnCache();
    CacheWalker walker;
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        load(fen);
        walker.walk(3, 1, sideToMove);
        ASSERT_EQ(walker.failure, "");
    }
    EXPECT_GT(walker.positions, 100000);
}

// The full search's cache, keyed by the placement of the men, in both
// weight sets (emptied in between, as each search does) and through far more
// positions than it has slots.
TEST_F(EvalTest, FullEvaluationCacheGivesWhatTheEvaluationGives) {
    auto cache = std::make_unique<EvalCache>();
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "2r2rk1/1b2qppp/p3pn2/1p6/3N4/P1B1P3/1P2QPPP/2R2RK1 b - - 0 20",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    for (const char* set : weightSetNames) {
        SCOPED_TRACE(set);
        ASSERT_TRUE(useWeightSet(set));
        clearEvalCache(*cache);
        CacheWalker walker;
        walker.fullCache = cache.get();
        for (const char* fen : fens) {
            SCOPED_TRACE(fen);
            load(fen);
            walker.walk(3, 1, sideToMove);
            ASSERT_EQ(walker.failure, "");
        }
        EXPECT_GT(walker.positions, 4 * EvalCache::slotCount);
    }
    useWeightSet("classic");
    clearEvalCache(*cache);
    searchStats = SearchStats{};
    int miss = cachedEvaluateFull(*cache);
    EXPECT_EQ(cachedEvaluateFull(*cache), miss);   // a hit counts as an evaluation too
    EXPECT_EQ(searchStats.evalCount, 2);
    EXPECT_EQ(searchStats.nodeCount, 2);
}

TEST_F(EvalTest, CacheMissAndHitCountTheSame) {
    load("r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9");
    clearPawnCache();
    searchStats = SearchStats{};
    int miss = evaluate();
    EXPECT_EQ(searchStats.evalCount, 1);
    EXPECT_EQ(searchStats.nodeCount, 1);
    EXPECT_EQ(evaluate(), miss);
    EXPECT_EQ(searchStats.evalCount, 2);
    EXPECT_EQ(searchStats.nodeCount, 2);
}

}  // namespace
