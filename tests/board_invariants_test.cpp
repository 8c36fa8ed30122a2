// The record's invariant checks: silent on records kept by makeMove and
// unmakeMove, and naming the field when one is out of step with the board or
// when an en-passant entry was left behind by a move taken back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "board/fen.h"
#include "board/invariants.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/tables.h"

namespace {

const char* const kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class InvariantsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildHighBit16();
        generateKeys();
    }
    static void load(const char* fen) {
        char error[128] = "";
        ASSERT_TRUE(loadFen(fen, error)) << fen << ": " << error;
    }
};

std::string text(const char* mismatch) { return mismatch ? mismatch : "(none)"; }

MoveEntry findMove(int p, int side, const char* wanted) {
    static MoveList list;
    list.count = 0;
    generateLegalMoves(p, side, list);
    for (int i = 0; i < list.count; i++) {
        char t[6];
        moveText(list.entries[i].move, t, true);
        if (strcmp(t, wanted) == 0) return list.entries[i];
    }
    ADD_FAILURE() << "no legal move " << wanted;
    return MoveEntry{};
}

// Every legal move of both sides, two plies deep: the checks stay silent
// after each make and each unmake.
TEST_F(InvariantsTest, SilentOnRecordsKeptByMakeAndUnmake) {
    for (const char* fen : {start, kiwipete, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}) {
        load(fen);
        ASSERT_EQ(text(placementMismatch()), "(none)") << fen;
        static MoveList first, second;
        first.count = 0;
        generateLegalMoves(1, sideToMove, first);
        for (int i = 0; i < first.count; i++) {
            makeMove(1, first.entries[i], sideToMove);
            EXPECT_EQ(text(placementMismatch()), "(none)") << fen;
            EXPECT_EQ(text(enPassantMismatch(2, false)), "(none)") << fen;
            second.count = 0;
            generateLegalMoves(2, sideToMove ^ 1, second);
            for (int j = 0; j < second.count; j++) {
                makeMove(2, second.entries[j], sideToMove ^ 1);
                EXPECT_EQ(text(enPassantMismatch(3, false)), "(none)") << fen;
                unmakeMove(second.entries[j], sideToMove ^ 1);
            }
            unmakeMove(first.entries[i], sideToMove);
            EXPECT_EQ(text(placementMismatch()), "(none)") << fen;
        }
    }
}

// One field out of step with the board at a time.
TEST_F(InvariantsTest, NamesTheFieldOutOfStep) {
    struct Case {
        const char* field;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"hashKey", [] { position.hashKey ^= 1; }},
        {"colour occupancy", [] { position.whiteOccupied ^= 1ULL << 36; }},
        {"rotated occupancy", [] { position.occupiedA8H1 ^= 1; }},
        {"knights", [] { position.blackKnights = 0; }},
        {"type counts", [] { position.whiteCount[Queen - 1]++; }},
        {"material", [] { position.blackMaterial -= 100; }},
        {"whiteKingSquare", [] { position.whiteKingSquare = 0; }},
        {"board", [] { position.board[36] = 7; }},
    };
    for (const Case& c : cases) {
        load(kiwipete);
        c.spoil();
        EXPECT_EQ(text(placementMismatch()), c.field);
    }
}

TEST_F(InvariantsTest, DoubleStepLeavesTheSquareItPassed) {
    load(start);
    makeMove(1, findMove(1, White, "e2e4"), White);
    EXPECT_EQ(position.epSquareWhite[2], 44);   // e3
    EXPECT_EQ(text(enPassantMismatch(2, true)), "(none)");
    position.epSquareWhite[2] = -1;
    EXPECT_EQ(text(enPassantMismatch(2, false)), "epSquareWhite");
}

// A trial move made and taken back at the ply below leaves its own entry
// behind: harmless inside a search, a stale square at the game position
// (the refused-move fault), which the exact check reports.
TEST_F(InvariantsTest, ExactCheckReportsAnEntryLeftByATrialMove) {
    load(start);
    makeMove(1, findMove(1, White, "g1f3"), White);
    MoveEntry trial = findMove(1, Black, "e7e5");
    makeMove(1, trial, Black);
    unmakeMove(trial, Black);
    EXPECT_EQ(text(placementMismatch()), "(none)");
    EXPECT_EQ(text(enPassantMismatch(2, false)), "(none)");
    EXPECT_EQ(text(enPassantMismatch(2, true)), "epSquareBlack");
}

// Before the first move nothing tells the square: a FEN may set it.
TEST_F(InvariantsTest, NothingCheckedBeforeTheFirstMove) {
    load("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(text(enPassantMismatch(1, true)), "(none)");
}

}  // namespace
