// The board editor and the position file loader.
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "board/position.h"
#include "frontend/editor.h"
#include "frontend/state.h"
#include "platform/input.h"
#include "support/frontend_harness.h"
#include "support/runner.h"

namespace {

// Drives the editor through sendToken, the same way typed words arrive, and requires silence after
// each token. A test therefore fails at the token that answered, not merely at the final board.
class Editor : public ::testing::Test {
protected:
    void SetUp() override { prepareFrontEnd(); }
    void edit(std::initializer_list<const char*> tokens) {
        for (const char* token : tokens) {
            TokenOutcome outcome = sendToken(token);
            EXPECT_EQ(outcome.text, "") << token;
            EXPECT_EQ(outcome.printed, "") << token;
        }
    }
    // Board of the squares given as "e1=6" style pairs; all others empty.
    static bool boardIs(std::initializer_list<std::pair<int, int>> men) {
        int8_t expected[64] = {0};
        for (auto& m : men) expected[m.first] = (int8_t)m.second;
        return memcmp(expected, position.board, 64) == 0;
    }
};

// Squares run from a8 = 0 to h1 = 63, rank by rank: e2 lies six ranks below the eighth on the
// fifth file, 6 * 8 + 4 = 52.
const int a8 = 0, d8 = 3, e8 = 4, e5 = 28, e2 = 52, e1 = 60;

TEST_F(Editor, PlacesMenOfTheEditColour) {
    sideToMove = Black;
    // "#" empties the board, "c" switches the colour of the men that follow, and "." leaves edit
    // mode. The same letter K thus places first a White king, then a Black one.
    edit({"edit", "#", "Ke1", "c", "Ke8", "Qd8", "."});
    EXPECT_FALSE(frontEnd.editMode);
    EXPECT_TRUE(boardIs({{e1, 6}, {e8, -6}, {d8, -5}}));
    EXPECT_EQ(sideToMove, Black);                 // as it was before "edit"
    EXPECT_EQ(position.whiteKingSquare, e1);      // the derived fields are rebuilt
    EXPECT_EQ(position.blackKingSquare, e8);
    // The queen alone makes up the 900; the king adds nothing to the material.
    EXPECT_EQ(position.blackMaterial, 900);
    EXPECT_EQ(position.epSquareWhite[1], -1);
    EXPECT_EQ(position.epSquareBlack[1], -1);
    EXPECT_NE(currentLog().find("Edit.\nCommand: edit\nforce = 0\nEdit command: #\n"), std::string::npos);
}

TEST_F(Editor, ChangesSingleSquaresWithoutClearing) {
    edit({"edit", "xe2", "Pe4", "."});
    EXPECT_EQ(position.board[e2], 0);
    EXPECT_EQ(position.board[36], 1);
    EXPECT_EQ(position.board[e1], 6);
    // One pawn was removed and one added, so there are eight again. The total of 15 leaves out the
    // king.
    EXPECT_EQ(position.whiteCount[0], 8);
    EXPECT_EQ(position.whiteTotalCount, 15);
}

// Covers an unknown piece letter, a rank off the board, words too short or too long, and the wrong
// case: men need capitals, while the clearing "x" must be small. None may touch a square.
TEST_F(Editor, IgnoresBadPlacements) {
    int8_t before[64];
    memcpy(before, position.board, 64);
    edit({"edit", "Ze4", "Ki9", "Ke", "Kee1", "Ke11", "ke4", "Xe2", "k", "."});
    EXPECT_EQ(memcmp(before, position.board, 64), 0);
}

class Loader : public Editor {
protected:
    ScratchDir dir;
    // The same file name is reused, so a later call in one test replaces the earlier content.
    std::string positionFile(const std::string& content) {
        std::string path = dir.file("position.txt");
        writeFile(path, content);
        return path;
    }
};

TEST_F(Loader, StartPositionWithBlackToMove) {
    // The returned path is a temporary string; its c_str() stays valid until the full expression
    // ends, which covers the load.
    ASSERT_TRUE(loadPosition(positionFile("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\n").c_str()));
    EXPECT_EQ(sideToMove, Black);
    EXPECT_EQ(position.board[a8], -4);
    EXPECT_EQ(position.board[e1], 6);
    EXPECT_EQ(position.whiteMaterial, 4000);
    EXPECT_EQ(position.ply, 0);
    EXPECT_EQ(position.castleFlags, 0);
}

// Nothing follows the side letter, not even a newline: the remaining fields may be absent.
TEST_F(Loader, KingsOnly) {
    ASSERT_TRUE(loadPosition(positionFile("8/8/8/4k3/8/8/8/4K3 w").c_str()));
    EXPECT_TRUE(boardIs({{e5, -6}, {e1, 6}}));
    EXPECT_EQ(sideToMove, White);
}

TEST_F(Loader, ReadsOnlyThePlacementAndTheSide) {
    // The half-move clock and the en-passant field are not read; squares
    // past h1 are not written; characters other than the known ones are skipped.
    sideToMove = Black;
    ASSERT_TRUE(loadPosition(positionFile("4k3/8/8/3Pp3/8/8/8/4K3R3 w - e6 40 80").c_str()));
    // Square 27 is d5, 3 * 8 + 3. The rook written after h1 was filled appears nowhere, and the
    // fields after the side leave no trace in the counters below.
    EXPECT_TRUE(boardIs({{e8, -6}, {27, 1}, {e5, -1}, {e1, 6}}));
    EXPECT_EQ(position.fiftyCount, 0);
    EXPECT_EQ(position.epSquareBlack[1], -1);
    // The line break inside the placement is skipped, and the last rank is read from the next
    // line.
    ASSERT_TRUE(loadPosition(positionFile("4k3/8/8/8/8/8/8/\n4K3 b").c_str()));
    EXPECT_TRUE(boardIs({{e8, -6}, {e1, 6}}));
    EXPECT_EQ(sideToMove, Black);
}

TEST_F(Loader, FailedLoadKeepsThePosition) {
    const char* contents[] = {
        "8/8/8/4k3/8/8/8/4K3 x",            // bad side
        "8/8/8/4z3/8/8/8/4K3 w",            // bad letter
        "8/8/8/4k3/8/8/8/4K3",              // no side at all
        "8/8/8/4k3/8/8/8/4K3 ",             // nothing after the space
        "",                                 // empty file
        "8/8/8/8/8/8/8/4K3 w",              // no Black king
        "8/8/8/4k3/8/8/8/4KK2 w",           // two White kings
        "P7/8/8/4k3/8/8/8/4K3 w",           // a pawn on the last rank
        "8/8/8/4k3/8/8/8/p3K3 b",           // a pawn on the first rank
    };
    sendToken("e2e4");   // a game under way: its state must survive
    int8_t board[64];
    memcpy(board, position.board, 64);
    int ply = position.ply, side = sideToMove;
    // Board, ply, side and hash key are saved together, because a load that failed halfway could
    // leave the men alone and still disturb the rest.
    uint64_t key = position.hashKey;
    for (const char* content : contents) {
        EXPECT_FALSE(loadPosition(positionFile(content).c_str())) << content;
        EXPECT_EQ(memcmp(board, position.board, 64), 0) << content;
        EXPECT_EQ(position.ply, ply);
        EXPECT_EQ(sideToMove, side);
        EXPECT_EQ(position.hashKey, key);
    }
    EXPECT_FALSE(loadPosition(dir.file("missing.txt").c_str()));
    EXPECT_EQ(position.ply, ply);
}

TEST_F(Loader, CommandReadsTheNameAndReports) {
    // The blank line ahead of the name must be skipped, not taken as an empty file name.
    feedInput("\n" + positionFile("8/8/8/4k3/8/8/8/4K3 b") + "\n");
    TokenOutcome loaded = sendToken("loadpos");
    EXPECT_EQ(loaded.printed, "Entrez le nom de fichier: Chargement ok.");
    EXPECT_EQ(loaded.text, "");
    EXPECT_EQ(sideToMove, Black);
    feedInput(dir.file("missing.txt") + "\n");
    TokenOutcome failed = sendToken("loadpos");
    EXPECT_EQ(failed.printed, "Entrez le nom de fichier: Chargement pas reussi.");
    // The second load failed, so the kings placed by the first are still there.
    EXPECT_TRUE(boardIs({{e5, -6}, {e1, 6}}));
}

}  // namespace
