// The FEN reader: every field lands in the right place, and a malformed FEN
// is refused with a message while the position stays as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"

namespace {

// Each test feeds FEN text to loadFen and then reads the globals it fills: position and
// sideToMove. The fixture builds the tables and keys once for the whole suite, so hash keys taken
// before and after a load can be compared. Accepted FENs go through load, which reports the
// reader's message on refusal; the refusal tests call loadFen themselves to look at its result and
// error text. Position and side to move carry over from one load to the next, and several tests
// use that to show that a field was really written or really left alone.
class FenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildHighBit16();
        generateKeys();
    }
    // A failed ASSERT_TRUE returns from this helper only, so the calling test goes on with
    // whatever position was there before.
    static void load(const char* fen) {
        char error[128] = "";
        ASSERT_TRUE(loadFen(fen, error)) << fen << ": " << error;
    }
};

TEST_F(FenTest, StartPositionEqualsTheResetOne) {
    // The reference is built without the FEN reader. Key and board are copied out because the load
    // below writes to the same global record.
    resetPosition();
    setupPosition();
    uint64_t key = position.hashKey;
    int8_t board[64];
    memcpy(board, position.board, sizeof board);
    // Set to the wrong side on purpose, so that White below can only come from the FEN.
    sideToMove = Black;
    load(startFen);
    EXPECT_EQ(position.hashKey, key);
    EXPECT_EQ(memcmp(position.board, board, sizeof board), 0);
    EXPECT_EQ(sideToMove, White);
    EXPECT_EQ(position.castleFlags, 0);
    EXPECT_EQ(position.fiftyCount, 0);
    EXPECT_EQ(position.ply, 0);
    EXPECT_EQ(position.whiteMaterial, 4000);
}

// lostRights has a bit set for each right that is gone: 1 White king side, 2 White queen side, 4
// Black king side, 8 Black queen side. For example, "Kq" leaves out Q and k, which gives 2 | 4 =
// 6, and "-" gives 15.
struct CastlingCase {
    const char* fen;
    int lostRights;
};

// The order of the letters doesn't matter: "qkQ" lacks only K, hence 1. In the last case White's
// king on f1 costs both White rights (1 | 2) and the empty h8 costs Black's king side (4), so only
// q survives.
TEST_F(FenTest, CastlingRightsNotListedAreLost) {
    const CastlingCase cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 15},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", 2 | 4},
        {"r3k2r/8/8/8/8/8/8/R3K2R b qkQ - 0 1", 1},
        // Rights whose rook or king is away from home are dropped.
        {"r3k3/8/8/8/8/8/8/R4K1R w KQkq - 0 1", 1 | 2 | 4},
    };
    for (const CastlingCase& c : cases) {
        load(c.fen);
        EXPECT_EQ(position.castleFlags, c.lostRights) << c.fen;
    }
}

// Squares count from a8 = 0 along each rank, so e3 is 5 * 8 + 4 = 44 and d6 is 2 * 8 + 3 = 19; -1
// means no square. The arrays are indexed by ply, and a loaded position sits at ply 1.
TEST_F(FenTest, EnPassantSquareGoesToTheArrayOfTheSideThatDoubleStepped) {
    load("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(sideToMove, Black);
    EXPECT_EQ(position.epSquareWhite[1], 44);
    EXPECT_EQ(position.epSquareBlack[1], -1);
    load("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(position.epSquareBlack[1], 19);
    EXPECT_EQ(position.epSquareWhite[1], -1);
    // Entries of deeper plies must be empty too, not just the other side's entry at ply 1.
    for (int p = 2; p < maxSearchPly; p++) EXPECT_EQ(position.epSquareBlack[p], -1);
}

TEST_F(FenTest, ClocksAreOptionalAndTheHalfMoveClockIsKept) {
    load("4k3/8/8/8/8/8/8/4K3 b - - 37 90");
    EXPECT_EQ(position.fiftyCount, 37);
    // The clock was 37 just before, so 0 shows that a missing field resets it.
    load("4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(position.fiftyCount, 0);
    // Leading blanks, tabs and runs of spaces separate fields, and the half-move clock may stand
    // without a move number.
    load("  4k3/8/8/8/8/8/8/4K3\tw  -  -  5 ");
    EXPECT_EQ(position.fiftyCount, 5);
}

TEST_F(FenTest, MalformedFenIsRefusedAndChangesNothing) {
    const char* malformed[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",       // missing en-passant field
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",               // placement only
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x", // extra field
        "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // bad letter
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // 9 squares
        "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", // 9 men on a rank
        "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",   // 7 squares
        "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // 7 ranks
        "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", // 9 ranks
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq - 0 1", // trailing slash
        "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // no black king
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w KQkq - 0 1",  // two white kings
        "rnbqkbnP/pppppppp/8/8/8/8/1PPPPPPP/RNBQKBNR w KQkq - 0 1",  // pawn on rank 8
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNp w KQkq - 0 1",  // pawn on rank 1
        "4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1",                     // 9 black pawns
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",  // side
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQxq - 0 1",  // castling letter
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KKq - 0 1",   // right listed twice
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e4 0 1", // en-passant rank
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq i6 0 1", // en-passant file
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1", // e3 with White to move
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e3 0 1", // no pawn passed e3
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -1 1", // negative clock
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 one", // move number
        "4k2R/8/8/8/8/8/8/4K3 w - - 0 1",                            // Black king attacked by the rook
    };
    // Side, rights and clock all differ from those in nearly every malformed FEN below, so a
    // reader that stored fields before finding the error would be caught.
    load("r3k2r/8/8/8/8/8/8/R3K2R b Kq - 12 40");
    uint64_t key = position.hashKey;
    int8_t flags = position.castleFlags;
    for (const char* fen : malformed) {
        // A fresh empty buffer for each FEN, so a message left by the previous one cannot satisfy
        // the length check.
        char error[128] = "";
        EXPECT_FALSE(loadFen(fen, error)) << "accepted: " << fen;
        EXPECT_NE(strlen(error), 0u) << fen;
        EXPECT_EQ(position.hashKey, key) << fen;
        EXPECT_EQ(position.castleFlags, flags) << fen;
        EXPECT_EQ(position.fiftyCount, 12) << fen;
        EXPECT_EQ(sideToMove, Black) << fen;
    }
}

// Only a key word is looked for, so the messages may be reworded as long as "fields" and "king"
// stay in them.
TEST_F(FenTest, ErrorMessageNamesTheProblem) {
    char error[128] = "";
    ASSERT_FALSE(loadFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x", error));
    EXPECT_NE(std::string(error).find("fields"), std::string::npos) << error;
    ASSERT_FALSE(loadFen("rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", error));
    EXPECT_NE(std::string(error).find("king"), std::string::npos) << error;
}

}  // namespace
