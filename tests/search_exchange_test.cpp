// Exchange evaluation, attack sets, the playability check of remembered
// moves, the exchange sort and the staged order of the move picker.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/keys.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/tables.h"
#include "search/exchange.h"
#include "search/picker.h"
#include "search/stats.h"
#include "search/think.h"

namespace {

int sq(const char* name) { return (8 - (name[1] - '0')) * 8 + (name[0] - 'a'); }

class ExchangeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildHighBit16();
        generateKeys();
    }
    void SetUp() override { clearSearchState(); }

    static void load(const char* fen) {
        char error[256] = "";
        ASSERT_TRUE(loadFen(fen, error)) << fen << ": " << error;
    }

    // The generated move from -> to (the first one: a queen promotion).
    static Move generated(const char* from, const char* to, int side) {
        MoveList list;
        list.count = 0;
        generateCaptures(1, side, list);
        generateQuietMoves(side, list);
        for (int i = 0; i < list.count; i++) {
            Move m = list.entries[i].move;
            if (fromSquare(m) == sq(from) && toSquare(m) == sq(to)) return m;
        }
        ADD_FAILURE() << "no move " << from << to;
        return 0;
    }
};

Bitboard bits(std::initializer_list<const char*> squares) {
    Bitboard b = 0;
    for (const char* s : squares) b |= 1ull << sq(s);
    return b;
}

struct ExchangeCase {
    const char* fen;
    const char* from;
    const char* to;
    int expected;
};

TEST_F(ExchangeTest, AlternatingSumOfAllCaptures) {
    const ExchangeCase cases[] = {
        // pawn takes an undefended knight
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 320},
        // queen takes a pawn defended by a pawn
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1", "d5", -800},
        // rook takes a defended rook; the second rook behind the first joins
        {"3r3k/3r4/8/8/8/8/3R4/3RK3 w - - 0 1", "d2", "d7", 500},
        // the same on a diagonal: the queen behind the bishop recaptures
        {"4k3/8/3p4/4p3/8/8/1B6/Q3K3 w - - 0 1", "b2", "e5", -130},
        // knight takes a pawn defended by the king only
        {"4k3/4p3/8/3N4/8/8/8/4K3 w - - 0 1", "d5", "e7", -220},
        // ... and with a rook behind: the king's recapture costs it 2000
        {"4k3/4p3/8/3N4/8/8/8/K3R3 w - - 0 1", "d5", "e7", 1780},
        // en passant: the target square is empty
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "d6", 0},
        // Black captures as well
        {"4k3/8/8/3p4/4Q3/8/8/4K3 b - - 0 1", "d5", "e4", 900},
    };
    for (const ExchangeCase& c : cases) {
        load(c.fen);
        Move m = generated(c.from, c.to, sideToMove);
        EXPECT_EQ(exchangeScore(m, sideToMove), c.expected) << c.fen;
    }
}

TEST_F(ExchangeTest, AttackersOfSeesOnlyDirectAttackers) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(attackersOf(sq("f3"), White), bits({"e2", "g2", "g1"}));
    EXPECT_EQ(attackersOf(sq("a3"), White), bits({"b2", "b1"}));   // not the rook behind a2
    EXPECT_EQ(attackersOf(sq("e4"), White), 0u);
    EXPECT_EQ(attackersOf(sq("f6"), Black), bits({"e7", "g7", "g8"}));
    EXPECT_EQ(attackersOf(sq("d2"), White), bits({"b1", "c1", "d1", "e1"}));
}

TEST_F(ExchangeTest, XrayAddsOnlyTheSliderDirectlyBehind) {
    load("3r3k/3r4/8/8/8/8/3R4/3RK3 w - - 0 1");
    EXPECT_EQ(addXrayAttackers(sq("d2"), sq("d7"), 0), bits({"d1"}));
    EXPECT_EQ(addXrayAttackers(sq("d7"), sq("d2"), 0), bits({"d8"}));
    // no common line: unchanged
    EXPECT_EQ(addXrayAttackers(sq("e1"), sq("d7"), bits({"a1"})), bits({"a1"}));
    // a bishop behind on a file is no x-ray attacker
    load("3b3k/3r4/8/8/8/8/3R4/3BK3 w - - 0 1");
    EXPECT_EQ(addXrayAttackers(sq("d2"), sq("d7"), 0), 0u);
}

TEST_F(ExchangeTest, ExchangeSortIsTheSwapSort) {
    MoveList list;
    list.count = 4;
    const int scores[] = {-5, 2, 2, 3};
    for (int i = 0; i < 4; i++) list.entries[i] = MoveEntry{(Move)(i + 1), scores[i]};
    exchangeSort(list, 1);
    // entry 0 untouched; swapping 2a with 3 puts 2b ahead of 2a
    const Move order[] = {1, 4, 3, 2};
    for (int i = 0; i < 4; i++) EXPECT_EQ(list.entries[i].move, order[i]) << i;
}

struct PlayableCase {
    const char* fen;
    int side;
    Move move;
    bool expected;
};

const Move whiteShort = buildMove(60, 62, King) | castleFlag;
const Move whiteLong = buildMove(60, 58, King) | castleFlag;
const Move blackShort = buildMove(4, 6, King) | castleFlag;
const Move blackLong = buildMove(4, 2, King) | castleFlag;

TEST_F(ExchangeTest, RememberedCastlingNeedsRightEmptyAndSafeSquares) {
    const char* base = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const PlayableCase cases[] = {
        {base, White, whiteShort, true},
        {base, White, whiteLong, true},
        {base, Black, blackShort, true},
        {base, Black, blackLong, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", White, whiteShort, false},   // right lost
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", White, whiteLong, true},
        {"r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1", White, whiteShort, false},  // f1 occupied
        {"r3k2r/8/8/5r2/8/8/8/R3K2R w KQkq - 0 1", White, whiteShort, false}, // f1 attacked
        {"r3k2r/8/8/5r2/8/8/8/R3K2R w KQkq - 0 1", White, whiteLong, true},
        {"r3k2r/8/8/6r1/8/8/8/R3K2R w KQkq - 0 1", White, whiteShort, false}, // g1 attacked
        {"r3k2r/8/8/4r3/8/8/8/R3K2R w KQkq - 0 1", White, whiteShort, false}, // in check
        {"r3k2r/8/8/4r3/8/8/8/R3K2R w KQkq - 0 1", White, whiteLong, false},
        {"r3k2r/8/8/1r6/8/8/8/R3K2R w KQkq - 0 1", White, whiteLong, true},   // only b1 attacked
        {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", White, whiteLong, false},   // b1 occupied
        {"r3k2r/8/8/3r4/8/8/8/R3K2R w KQkq - 0 1", White, whiteLong, false},  // d1 attacked
        {"r3k2r/8/8/2r5/8/8/8/R3K2R w KQkq - 0 1", White, whiteLong, false},  // c1 attacked
        {"r3k2r/8/8/8/5R2/8/8/R3K2R b KQkq - 0 1", Black, blackShort, false}, // f8 attacked
        {"r3k2r/8/8/8/5R2/8/8/R3K2R b KQkq - 0 1", Black, blackLong, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQk - 0 1", Black, blackLong, false},     // right lost
        {base, Black, whiteShort, false},                                     // not Black's king
        {"8/8/8/8/8/8/8/4k2K b - - 0 1", Black, whiteShort, false},           // Black king on e1
    };
    for (const PlayableCase& c : cases) {
        load(c.fen);
        EXPECT_EQ(isPlayable(MoveEntry{c.move, 0}, c.side), c.expected) << c.fen << " " << c.move;
    }
}

TEST_F(ExchangeTest, CastlingWithoutTheRookIsNeverPlayable) {
    load("r3k3/8/8/8/8/8/8/4K2R w - - 0 1");
    position.castleFlags = 0;   // rights that the board no longer backs
    EXPECT_TRUE(isPlayable(MoveEntry{whiteShort, 0}, White));
    EXPECT_FALSE(isPlayable(MoveEntry{whiteLong, 0}, White));
    EXPECT_FALSE(isPlayable(MoveEntry{blackShort, 0}, Black));
    EXPECT_TRUE(isPlayable(MoveEntry{blackLong, 0}, Black));
}

TEST_F(ExchangeTest, RememberedMovesMustFitTheBoard) {
    const char* fen = "4k3/8/8/3p4/4P3/1n6/R3P3/4K1N1 w - - 0 1";
    const PlayableCase cases[] = {
        {fen, White, 0, false},                                       // no move at all
        {fen, White, buildMove(sq("e2"), sq("e3"), Pawn), true},
        {fen, White, buildMove(sq("e4"), sq("e5"), Pawn), true},
        {fen, White, buildMove(sq("e2"), sq("e4"), Pawn), false},     // occupied target
        {fen, White, buildMove(sq("e4"), sq("d5"), Pawn, Pawn), false},   // pawn captures never
        {fen, White, buildMove(sq("g1"), sq("f3"), Knight), true},
        {fen, White, buildMove(sq("g1"), sq("e2"), Knight), false},   // own man there
        {fen, White, buildMove(sq("f1"), sq("f3"), Knight), false},   // nothing on f1
        {fen, White, buildMove(sq("g1"), sq("f3"), Bishop), false},   // other piece on g1
        {fen, White, buildMove(sq("a2"), sq("a7"), Rook), true},
        {fen, White, buildMove(sq("a2"), sq("b3"), Rook, Knight), false},  // not on a line
        {fen, White, buildMove(sq("a2"), sq("a1"), Rook), true},
        {fen, White, buildMove(sq("a2"), sq("c2"), Rook), true},
        {fen, White, buildMove(sq("a2"), sq("f2"), Rook), false},     // blocked by e2
        {fen, White, buildMove(sq("e1"), sq("d2"), King), true},
        {fen, White, buildMove(sq("e1"), sq("f1"), King, Rook), false},    // no rook on f1
        {fen, Black, buildMove(sq("b3"), sq("a1"), Knight), true},
        {fen, Black, buildMove(sq("b3"), sq("a2"), Knight, Rook), false},  // not a knight step
        {fen, Black, buildMove(sq("d5"), sq("d4"), Pawn), true},
        {fen, Black, buildMove(sq("d5"), sq("e4"), Pawn, Pawn), false},
        {fen, White, buildMove(sq("d5"), sq("d4"), Pawn), false},     // a Black pawn
    };
    for (const PlayableCase& c : cases) {
        load(c.fen);
        EXPECT_EQ(isPlayable(MoveEntry{c.move, 0}, c.side), c.expected) << c.move;
    }
    // a corrupt word: piece 7 or captured 6 is refused
    load(fen);
    EXPECT_FALSE(isPlayable(MoveEntry{buildMove(sq("e1"), sq("d2"), 7), 0}, White));
    EXPECT_FALSE(isPlayable(MoveEntry{buildMove(sq("e1"), sq("d2"), King, 6), 0}, White));
}

class PickerTest : public ExchangeTest {
protected:
    static const int ply = 3;

    // Runs the picker of `ply` from its first stage to the end.
    static std::vector<Move> pickAll(int side) {
        std::vector<Move> offered;
        pickStage[ply] = StageHashMove;
        int calls = 0;
        while (pickStage[ply] != StageDone && calls++ < 2000) {
            if (nextMove(ply, side)) {
                const MoveList& list = position.moveLists[ply];
                offered.push_back(list.entries[list.cursor].move);
            }
        }
        EXPECT_EQ(pickStage[ply], StageDone);
        EXPECT_FALSE(nextMove(ply, side));
        return offered;
    }

    static std::vector<Move> fullList(int side) {
        MoveList list;
        list.count = 0;
        generateCaptures(ply, side, list);
        generateQuietMoves(side, list);
        std::vector<Move> moves;
        for (int i = 0; i < list.count; i++) moves.push_back(list.entries[i].move);
        return moves;
    }
};

TEST_F(PickerTest, WinningCapturesFirstTheRestInListOrder) {
    load("k7/7p/2n5/1B1q4/4P2Q/5b2/8/K5N1 w - - 0 1");
    Move pxq = generated("e4", "d5", White), nxb = generated("g1", "f3", White);
    Move bxn = generated("b5", "c6", White), qxp = generated("h4", "h7", White);
    std::vector<Move> offered = pickAll(White);
    std::vector<Move> all = fullList(White);

    ASSERT_GE(offered.size(), 2u);
    EXPECT_EQ(offered[0], pxq);
    EXPECT_EQ(offered[1], nxb);
    // then every other move once, in generation order
    std::vector<Move> rest;
    for (Move m : all)
        if (m != pxq && m != nxb) rest.push_back(m);
    EXPECT_EQ(std::vector<Move>(offered.begin() + 2, offered.end()), rest);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), bxn), 1);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), qxp), 1);
}

TEST_F(PickerTest, EvenCaptureIsOfferedTwice) {
    load("k7/8/8/3r4/8/8/8/K2R4 w - - 0 1");
    Move rxr = generated("d1", "d5", White);
    std::vector<Move> offered = pickAll(White);
    EXPECT_EQ(offered.front(), rxr);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), rxr), 2);
    EXPECT_EQ(offered.size(), fullList(White).size() + 1);
}

TEST_F(PickerTest, RememberedMovesComeFirstWhenPlayable) {
    load("k7/8/8/3r4/8/8/8/K2R4 w - - 0 1");
    Move hashMove = generated("a1", "b1", White);
    Move pvMove = generated("d1", "d2", White);
    Move killerA = generated("d1", "h1", White);
    Move killerB = generated("a1", "a2", White);
    position.hashMoveSlot[ply] = MoveEntry{hashMove, 0};
    pvRows[1][ply - 1] = MoveEntry{pvMove, 0};
    // the picker of a ply reads the killers kept one ply further down
    position.killerSlots[ply + 1].slot[0] = KillerSlot{killerA, 3};
    position.killerSlots[ply + 1].slot[1] = KillerSlot{killerB, 1};
    position.killerSlots[ply].slot[0] = KillerSlot{generated("a1", "b2", White), 9};

    std::vector<Move> offered = pickAll(White);
    Move rxr = generated("d1", "d5", White);
    ASSERT_GE(offered.size(), 5u);
    const Move head[] = {hashMove, pvMove, rxr, killerA, killerB};
    for (int i = 0; i < 5; i++) EXPECT_EQ(offered[i], head[i]) << i;
    // and all of them again among the remaining moves
    EXPECT_EQ(offered.size(), 4 + fullList(White).size() + 1);
}

TEST_F(PickerTest, UnplayableRememberedMovesAreSkipped) {
    load("k7/8/8/3r4/8/8/8/K2R4 w - - 0 1");
    position.hashMoveSlot[ply] = MoveEntry{0, 0};                          // stored without a move
    pvRows[1][ply - 1] = MoveEntry{buildMove(sq("e1"), sq("e2"), King), 0};   // king is on a1
    position.killerSlots[ply + 1].slot[0] = KillerSlot{blackShort, 0};
    std::vector<Move> offered = pickAll(White);
    EXPECT_EQ(offered.front(), generated("d1", "d5", White));
    EXPECT_EQ(offered.size(), fullList(White).size() + 1);
}

TEST_F(PickerTest, NodeWithoutLegalMovesStillEndsInDone) {
    load("k7/8/1Q6/8/8/8/8/K7 b - - 0 1");   // stalemate: only illegal king steps
    std::vector<Move> offered = pickAll(Black);
    EXPECT_EQ(offered.size(), fullList(Black).size());
}

}  // namespace
