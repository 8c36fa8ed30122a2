// Move input and game flow without searching: the user's move and its
// refusals, force mode, take-backs, and the game-end announcements.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "frontend/state.h"
#include "platform/log.h"
#include "support/frontend_harness.h"

namespace {

class GameFlow : public ::testing::Test {
protected:
    void SetUp() override {
        prepareFrontEnd();
        frontEnd.force = true;   // no engine replies in these tests
    }
    // Plays tokens that must all be accepted without any announcement.
    void play(std::initializer_list<const char*> tokens) {
        for (const char* token : tokens) {
            TokenOutcome outcome = sendToken(token);
            ASSERT_EQ(outcome.text, "") << token;
            ASSERT_EQ(outcome.printed, std::string(token) + "\n") << token;
            ASSERT_FALSE(outcome.moved) << token;
        }
    }
};

struct Snapshot {
    int8_t board[64];
    int ply, side, fifty;
    uint64_t key;
    bool engineToMove;
    explicit Snapshot() {
        memcpy(board, position.board, sizeof board);
        ply = position.ply;
        side = sideToMove;
        fifty = position.fiftyCount;
        key = position.hashKey;
        engineToMove = frontEnd.engineToMove;
    }
    bool operator==(const Snapshot& o) const {
        return memcmp(board, o.board, sizeof board) == 0 && ply == o.ply && side == o.side &&
               fifty == o.fifty && key == o.key && engineToMove == o.engineToMove;
    }
};

TEST_F(GameFlow, RefusedMovesChangeNothing) {
    struct Case {
        const char* fen;
        const char* token;
        const char* message;
        const char* logged;
    };
    const Case cases[] = {
        {nullptr, "e2e5", "Illegal move: e2e5", "Illegal move: e2e5"},
        {nullptr, "e7e5", "Illegal move (parsing): e7e5", "Illegal move (parsing): e7e5"},
        {nullptr, "e1e2", "Illegal move (parsing): e1e2", "Illegal move (parsing): e1e2"},
        {nullptr, "e4e5", "Illegal move (parsing): e4e5", "Illegal move (parsing): e4e5"},
        {nullptr, "e2", "Illegal move (parsing): e2", "Illegal move (parsing): e2"},
        {nullptr, ".", "Illegal move (parsing): .", "Illegal move (parsing): ."},
        {nullptr, "e2e4q", "Illegal move: e2e4q", "Illegal move: e2e4q"},
        {nullptr, "hello", "Illegal move (parsing): hello", "Illegal move (parsing): hello"},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", "Illegal move: a7a8", "Illegal move: a7a8"},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8Q", "Illegal move: a7a8Q", "Illegal move: a7a8Q"},
        // The pinned knight may not move; the log tells why in French.
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", "Illegal move: e2c3",
         "Coup illégale, met en echec: e2c3"},
        {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d1", "Illegal move: e1d1",
         "Coup illégale, met en echec: e1d1"},
        // Castling out of check or through an attacked square is not generated.
        {"4k3/4r3/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "Illegal move: e1g1", "Illegal move: e1g1"},
        {"4k3/5r2/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "Illegal move: e1g1", "Illegal move: e1g1"},
    };
    for (const Case& c : cases) {
        prepareFrontEnd();
        if (c.fen) setupFen(c.fen);
        Snapshot before;
        TokenOutcome outcome = sendToken(c.token);
        EXPECT_FALSE(outcome.moved) << c.token;
        EXPECT_EQ(outcome.text, c.message);
        EXPECT_EQ(outcome.printed, "") << c.token;
        EXPECT_TRUE(Snapshot() == before) << c.token;
        std::string log = currentLog();
        EXPECT_NE(log.find(std::string("\n") + c.logged + "\n"), std::string::npos) << log;
    }
}

TEST_F(GameFlow, RefusedMovesLeaveEveryByteOfThePosition) {
    // Trying a move writes the en-passant entry and history slot it would
    // use; a refusal must take those back too. A refused double step left
    // its en-passant square for the next search, which then took a pawn
    // that had never moved.
    struct Case {
        const char* fen;
        const char* token;
    };
    const Case cases[] = {
        {"k7/8/8/7b/3p4/8/4P3/3K4 w - - 0 1", "e2e4"},   // pinned pawn
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3"},   // pinned knight
        {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d1"},     // king into check
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e5"},
    };
    static Position before;
    for (const Case& c : cases) {
        prepareFrontEnd();
        frontEnd.force = true;
        setupFen(c.fen);
        memcpy(&before, &position, sizeof position);
        TokenOutcome outcome = sendToken(c.token);
        EXPECT_EQ(outcome.text, std::string("Illegal move: ") + c.token);
        EXPECT_EQ(memcmp(&before, &position, sizeof position), 0) << c.token;
    }
}

TEST_F(GameFlow, AcceptedMovesInForceMode) {
    struct Case {
        const char* fen;
        const char* token;
        int square;
        int piece;
    };
    const Case cases[] = {
        {"4k3/P6p/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 0, 5},
        {"4k3/P6p/8/8/8/8/8/4K3 w - - 0 1", "a7a8r", 0, 4},
        {"4k3/P6p/8/8/8/8/8/4K3 w - - 0 1", "a7a8b", 0, 3},
        {"4k3/P6p/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", 0, 2},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 61, 4},     // the rook comes along
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", 3, -4},
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "d5e6", 28, 0}, // en passant removes e5
    };
    for (const Case& c : cases) {
        prepareFrontEnd();
        frontEnd.force = true;
        setupFen(c.fen);
        int side = sideToMove;
        TokenOutcome outcome = sendToken(c.token);
        EXPECT_FALSE(outcome.moved);
        EXPECT_EQ(outcome.text, "") << c.token;
        EXPECT_EQ(outcome.printed, std::string(c.token) + "\n");
        EXPECT_EQ(position.board[c.square], c.piece) << c.token;
        EXPECT_EQ(sideToMove, 1 - side);
        EXPECT_FALSE(frontEnd.engineToMove);   // flipped by the move, back by the reply step
        EXPECT_NE(currentLog().find(side == White ? "Blanc (1): " : "Noir (1): "), std::string::npos);
    }
}

TEST_F(GameFlow, MatesAreAnnouncedAfterTheEcho) {
    play({"f2f3", "e7e5", "g2g4"});
    TokenOutcome mate = sendToken("d8h4");
    EXPECT_EQ(mate.printed, "d8h4\n");
    EXPECT_EQ(mate.text, "0-1 {Black mates}");
    EXPECT_FALSE(mate.moved);

    prepareFrontEnd();
    frontEnd.force = true;
    play({"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6"});
    mate = sendToken("h5f7");
    EXPECT_EQ(mate.text, "1-0 {White mates}");
    // The game is not marked as over: the next token finds the same result.
    EXPECT_EQ(sendToken("undo").text, "");
    EXPECT_EQ(sendToken("h5f7").text, "1-0 {White mates}");
}

// The reply step alone, reached through "undo" at the first ply.
std::string verdict(const char* fen, bool force) {
    prepareFrontEnd();
    frontEnd.force = force;
    setupFen(fen);
    return sendToken("undo").text;
}

TEST_F(GameFlow, GameEndsOfAPosition) {
    struct Case {
        const char* fen;
        const char* result;
    };
    const Case cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}"},
        {"6rk/5Npp/8/8/8/8/8/6K1 b - - 0 1", "1-0 {White mates}"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "1/2-1/2\n"},
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", "1/2-1/2\n"},
        {"4k3/8/8/8/8/8/8/2B1K3 b - - 0 1", "1/2-1/2\n"},
        // Bishops that all stand on one colour can never mate (c1, f8, e3 are dark).
        {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", "1/2-1/2\n"},
        {"4kb2/8/8/8/8/4B3/8/2B1K3 b - - 0 1", "1/2-1/2\n"},
        // Mates exist in all of these, so no draw is claimed: bishops on
        // both colours, a knight beside another minor, two knights.
        {"4k3/8/8/8/8/8/8/2B1Kb2 w - - 0 1", ""},
        {"4k3/8/8/8/8/8/8/2BBK3 w - - 0 1", ""},
        {"4kn2/8/8/8/8/8/8/2B1K3 w - - 0 1", ""},
        {"4kn2/8/8/8/8/8/8/3NK3 b - - 0 1", ""},
        {"4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", ""},
        {"3qk3/8/8/8/8/8/8/2NNK3 w - - 0 1", ""},
        {"2nnk3/8/8/8/8/8/8/3QK3 w - - 0 1", ""},
        {"4k3/8/8/8/8/8/8/3RK1n1 w - - 0 1", ""},            // a minor piece against a rook plays on
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", ""},
        {"4k3/8/8/8/8/8/8/2NBK3 w - - 0 1", ""},             // 650 of material
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 100 80", "1/2-1/2\n"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 99 80", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(verdict(c.fen, true), c.result) << c.fen;
    // Results are announced the same way outside force mode.
    EXPECT_EQ(verdict("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false), "1/2-1/2 {Stalemate}");
}

TEST_F(GameFlow, ThirdRepetitionIsADraw) {
    const char* dance[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < 4; i++) {
            TokenOutcome outcome = sendToken(dance[i]);
            std::string expected = round == 1 && i == 3 ? "1/2-1/2\n" : "";
            EXPECT_EQ(outcome.text, expected) << round << " " << dance[i];
        }
    std::string log = currentLog();
    EXPECT_NE(log.find("\n1/2-1/2\n\n"), std::string::npos);
}

TEST_F(GameFlow, RepetitionLooksOnlySinceTheLastIrreversibleMove) {
    // A half-move clock larger than the history must not reach before it.
    setupFen("4k3/8/8/8/8/8/8/R3K3 w - - 60 1");
    play({"a1a2", "e8d8", "a2a1", "d8e8", "a1a2", "e8d8", "a2a1"});
    EXPECT_EQ(sendToken("d8e8").text, "1/2-1/2\n");
}

TEST_F(GameFlow, UndoTakesBackOnePly) {
    Snapshot start;
    play({"e2e4"});
    TokenOutcome undo = sendToken("undo");
    EXPECT_EQ(undo.text, "");
    EXPECT_EQ(undo.printed, "");
    EXPECT_FALSE(undo.moved);
    // The take-back goes through the reply step, whose force branch flips
    // engineToMove as after any move.
    EXPECT_TRUE(frontEnd.engineToMove);
    frontEnd.engineToMove = false;
    EXPECT_TRUE(Snapshot() == start);
    // Nothing to take back at the first ply.
    sendToken("undo");
    frontEnd.engineToMove = false;
    EXPECT_TRUE(Snapshot() == start);
}

TEST_F(GameFlow, UndoRestoresTheEnPassantState) {
    // After two take-backs, the double step d7d5 may be taken en passant again.
    play({"e2e4", "a7a6", "e4e5", "d7d5", "b1c3", "a6a5"});
    sendToken("undo");
    sendToken("undo");
    EXPECT_EQ(sendToken("e5d6").printed, "e5d6\n");
    EXPECT_EQ(position.board[27], 0);   // the pawn on d5 is gone

    // A double step that was taken back leaves no en-passant square behind.
    prepareFrontEnd();
    frontEnd.force = true;
    play({"e2e4", "a7a6", "e4e5", "a6a5", "g1f3", "f7f5"});
    sendToken("undo");
    sendToken("undo");
    EXPECT_EQ(sendToken("e5f6").text, "Illegal move: e5f6");
}

TEST_F(GameFlow, BrokenPositionsAreRefused) {
    const std::vector<std::vector<const char*>> setups = {
        {"edit", "#", "Ke1", "."},                        // no Black king
        {"edit", "#", "Ke1", "Kd1", "c", "Ke8", "."},     // two White kings
        {"edit", "#", "Ke1", "c", "Ke8", "Pa1", "."},     // a pawn on the first rank
        {"edit", "#", "Ke1", "Pa8", "c", "Ke8", "."},     // a pawn on the last rank
        {"edit", "#", "Ke1", "Qe7", "c", "Ke8", "."},     // White to move, Black in check
    };
    for (const auto& setup : setups) {
        prepareFrontEnd();
        for (const char* token : setup) sendToken(token);
        frontEnd.force = false;
        TokenOutcome move = sendToken("e1f1");
        EXPECT_EQ(move.text, "Illegal move (illegal position): e1f1");
        EXPECT_EQ(sendToken("go").text, "Illegal position");
        EXPECT_EQ(sendToken("undo").text, "Illegal position");
    }
}

TEST_F(GameFlow, GameLengthIsBoundedByTheHistory) {
    // A long force-mode game of knight moves; the fifty-move rule is
    // announced on the way, and the game runs up to the history's limit.
    const char* dance[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int ply = 0; ply < maxGamePly; ply++) {
        TokenOutcome outcome = sendToken(dance[ply % 4]);
        ASSERT_EQ(outcome.printed, std::string(dance[ply % 4]) + "\n") << ply;
    }
    EXPECT_EQ(position.ply, maxGamePly);
    Snapshot atLimit;
    EXPECT_EQ(sendToken("g1f3").text, "Illegal move (game too long): g1f3");
    EXPECT_TRUE(Snapshot() == atLimit);
    // No search beyond the limit either.
    frontEnd.force = false;
    frontEnd.engineToMove = true;
    position.fiftyCount = 0;   // as if the last move had been a pawn's
    EXPECT_EQ(sendToken("go").text, "Game too long");
    // Taking back makes room again.
    frontEnd.force = true;
    sendToken("undo");
    const char* lastMove = dance[(maxGamePly - 1) % 4];
    EXPECT_EQ(sendToken(lastMove).printed, std::string(lastMove) + "\n");
}

TEST_F(GameFlow, EditTokensAreLoggedAndNotCommands) {
    sendToken("edit");
    TokenOutcome quit = sendToken("quit");
    EXPECT_FALSE(quit.moved);
    std::string log = currentLog();
    EXPECT_NE(log.find("force = 1\nEdit command: quit\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("+0+0"), std::string::npos);   // "quit" did not log the board
}

}  // namespace
