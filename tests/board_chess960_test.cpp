// Chess960 on the board: published perft counts, the castling rules case by
// case (king or rook already on its castled square, men that must make way,
// attacked squares, a rook that hides an attack), exact restoration on
// unmake, and the castling field in Shredder-FEN and X-FEN.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/fen.h"
#include "board/invariants.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/tables.h"

namespace {

class Chess960Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildHighBit16();
        generateKeys();
    }
    void SetUp() override { chess960Rules = true; }
    void TearDown() override { chess960Rules = false; }
    static void load(const std::string& fen) {
        char error[128] = "";
        ASSERT_TRUE(loadFen(fen.c_str(), error)) << fen << ": " << error;
    }
};

std::string text(Move m) {
    char buffer[6];
    moveText(m, buffer, true);
    return buffer;
}

// The legal castling moves of the side to move, as written.
std::vector<std::string> castlingTexts() {
    MoveList& list = position.moveLists[1];
    generateLegalMoves(1, sideToMove, list);
    std::vector<std::string> found;
    for (int i = 0; i < list.count; i++)
        if (isCastle(list.entries[i].move)) found.push_back(text(list.entries[i].move));
    std::sort(found.begin(), found.end());
    return found;
}

struct PerftLine {
    std::string fen;
    uint64_t depth4, depth5;
};

// tests/data/chess960_perft.epd: published counts of the Chess960 perft
// table ("FEN ;D4 n ;D5 n").
std::vector<PerftLine> publishedTable() {
    std::ifstream in(std::string(ORVEK_SOURCE_DIR) + "/tests/data/chess960_perft.epd");
    std::vector<PerftLine> lines;
    for (std::string line; std::getline(in, line);) {
        size_t d4 = line.find(" ;D4 "), d5 = line.find(" ;D5 ");
        if (d4 == std::string::npos || d5 == std::string::npos) continue;
        lines.push_back({line.substr(0, d4), std::strtoull(line.c_str() + d4 + 5, nullptr, 10),
                         std::strtoull(line.c_str() + d5 + 5, nullptr, 10)});
    }
    return lines;
}

// Every position at depth 5, in five slices that run side by side; in the
// sanitizer build, where each make and unmake also checks the whole record,
// one position in ten at depth 4.
class Chess960PerftSlice : public Chess960Test, public ::testing::WithParamInterface<int> {};

const int perftSlices = 5;

TEST_P(Chess960PerftSlice, PublishedPerftCounts) {
#if defined(__SANITIZE_ADDRESS__)
    const int depth = 4;
    const bool sample = true;
#else
    const int depth = 5;
    const bool sample = false;
#endif
    std::vector<PerftLine> table = publishedTable();
    ASSERT_GE(table.size(), 200u);
    for (size_t i = GetParam(); i < table.size(); i += perftSlices) {
        if (sample && i % 50 >= (size_t)perftSlices) continue;
        load(table[i].fen);
        EXPECT_EQ(perft(depth, 1, sideToMove), depth == 5 ? table[i].depth5 : table[i].depth4) << table[i].fen;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Chess960PerftSlice, ::testing::Range(0, perftSlices));

struct CastlingCase {
    const char* fen;
    std::vector<std::string> castles;   // king takes rook, sorted
};

TEST_F(Chess960Test, CastlingRulesCaseByCase) {
    const CastlingCase cases[] = {
        // The king already on its castled square: only the rook moves.
        {"1k6/8/8/8/8/8/8/6KR w H - 0 1", {"g1h1"}},
        // The rook already on its castled square: only the king moves.
        {"1k6/8/8/8/8/8/8/4KR2 w F - 0 1", {"e1f1"}},
        // King and rook change places.
        {"1k6/8/8/8/8/8/8/5KR1 w G - 0 1", {"f1g1"}},
        // King on b1: the queen side castling takes it to the right.
        {"1k6/8/8/8/8/8/8/RK6 w A - 0 1", {"b1a1"}},
        // The king's queen side castling across four squares and its rook.
        {"1k6/8/8/8/8/8/8/5RK1 w F - 0 1", {"g1f1"}},
        // A knight on the rook's target, then on the king's: no castling.
        {"1k6/8/8/8/8/8/8/RK1N4 w A - 0 1", {}},
        {"1k6/8/8/8/8/8/8/R2NK3 w A - 0 1", {}},
        // The other rook stands on the king's way: X-FEN's K names the
        // outermost rook, which cannot pass; the file letter names the inner
        // one, which can castle.
        {"1k6/8/8/8/8/8/8/4K1RR w K - 0 1", {}},
        {"1k6/8/8/8/8/8/8/4K1RR w G - 0 1", {"e1g1"}},
        // Out of check, through an attacked square, onto an attacked square.
        {"1k6/8/8/8/4r3/8/8/4K2R w K - 0 1", {}},
        {"1k6/8/8/8/5r2/8/8/4K2R w K - 0 1", {}},
        {"1k6/8/8/8/6r1/8/8/4K2R w K - 0 1", {}},
        // An attacked square only the rook crosses does not matter.
        {"1k6/8/8/8/1r6/8/8/R3K3 w Q - 0 1", {"e1a1"}},
        // The b-file rook hides the a1 rook's attack on c1 until it leaves.
        {"7k/8/8/8/8/8/8/rRK5 w B - 0 1", {}},
        {"7k/8/8/8/8/8/8/1RK5 w B - 0 1", {"c1b1"}},
        // Black, and both wings in Shredder-FEN and X-FEN.
        {"rk6/8/8/8/8/8/8/6K1 b a - 0 1", {"b8a8"}},
        {"1r2k1r1/8/8/8/8/8/8/4K3 b bg - 0 1", {"e8b8", "e8g8"}},
        {"1r2k1r1/8/8/8/8/8/8/4K3 b kq - 0 1", {"e8b8", "e8g8"}},
        // The standard layout under Chess960 rules.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1a1", "e1h1"}},
    };
    for (const CastlingCase& c : cases) {
        load(c.fen);
        EXPECT_EQ(castlingTexts(), c.castles) << c.fen;
    }
}

// Every castling move of the table's positions lands king and rook on their
// squares, keeps every derived field right, and unmake restores the record.
TEST_F(Chess960Test, CastlingMakesAndUnmakesExactly) {
    const char* fens[] = {
        "1k6/8/8/8/8/8/8/6KR w H - 0 1", "1k6/8/8/8/8/8/8/4KR2 w F - 0 1", "1k6/8/8/8/8/8/8/5KR1 w G - 0 1",
        "1k6/8/8/8/8/8/8/RK6 w A - 0 1", "1k6/8/8/8/8/8/8/5RK1 w F - 0 1", "1r2k1r1/8/8/8/8/8/8/4K3 b bg - 0 1",
        "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
    };
    int castles = 0;
    for (const char* fen : fens) {
        load(fen);
        int side = sideToMove;
        MoveList& list = position.moveLists[1];
        generateLegalMoves(1, side, list);
        for (int i = 0; i < list.count; i++) {
            MoveEntry entry = list.entries[i];
            if (!isCastle(entry.move)) continue;
            castles++;
            Position before = position;
            int kingTo = toSquare(entry.move);
            int wing = castlingWing(kingTo);
            makeMove(1, entry, side);
            EXPECT_EQ(position.board[kingTo], side ? King : -King) << fen;
            EXPECT_EQ(position.board[castlingRookTarget(side, wing)], side ? Rook : -Rook) << fen;
            EXPECT_EQ(kingSquare(side), kingTo) << fen;
            EXPECT_EQ(position.castleFlags & (side ? whiteRightsLost : blackRightsLost),
                      side ? whiteRightsLost : blackRightsLost);
            EXPECT_EQ(placementMismatch(), nullptr) << fen << " " << text(entry.move);
            unmakeMove(entry, side);
            EXPECT_EQ(memcmp(position.board, before.board, sizeof before.board), 0) << fen;
            EXPECT_EQ(position.hashKey, before.hashKey) << fen;
            EXPECT_EQ(position.castleFlags, before.castleFlags) << fen;
            EXPECT_EQ(position.occupied, before.occupied) << fen;
            EXPECT_EQ(position.occupiedRot90, before.occupiedRot90) << fen;
            EXPECT_EQ(position.whiteRooks | position.blackRooks, before.whiteRooks | before.blackRooks) << fen;
            EXPECT_EQ(placementMismatch(), nullptr) << fen;
        }
    }
    EXPECT_EQ(castles, 7);
}

TEST_F(Chess960Test, RookMovesAndCapturesEndTheirRightOnly) {
    load("r3k1r1/8/8/8/8/8/8/1R2K1R1 w GBga - 0 1");
    EXPECT_EQ(position.castleFlags, 0);
    MoveEntry rookMove{buildMove(B1, B2, Rook), 0};
    makeMove(1, rookMove, White);
    EXPECT_EQ(position.castleFlags, whiteQueenSideLost);
    MoveEntry capture{buildMove(G8, G1, Rook, Rook), 0};
    makeMove(2, capture, Black);
    EXPECT_EQ(position.castleFlags, whiteQueenSideLost | whiteKingSideLost | blackKingSideLost);
}

TEST_F(Chess960Test, ShredderAndXFenGiveTheSameLayout) {
    const char* pairs[][2] = {
        {"bqnbrnkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRNKR w HEhe - 0 1",
         "bqnbrnkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRNKR w KQkq - 0 1"},
        {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1",
         "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", startFen},
    };
    for (const auto& pair : pairs) {
        load(pair[0]);
        CastlingLayout shredder = position.castling;
        int8_t flags = position.castleFlags;
        load(pair[1]);
        EXPECT_EQ(memcmp(&shredder, &position.castling, sizeof shredder), 0) << pair[1];
        EXPECT_EQ(flags, position.castleFlags) << pair[1];
        EXPECT_EQ(position.castleFlags, 0) << pair[1];
    }
    EXPECT_TRUE(standardCastling());
    load("bqnbrnkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRNKR w HEhe - 0 1");
    EXPECT_FALSE(standardCastling());
    EXPECT_EQ(position.castling.kingHome[White], G1);
    EXPECT_EQ(position.castling.rookHome[White][kingSide], H1);
    EXPECT_EQ(position.castling.rookHome[Black][queenSide], E8);
}

TEST_F(Chess960Test, CastlingFieldErrorsAndDroppedRights) {
    const char* refused[] = {
        "bqnbrnkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRNKR w HHhe - 0 1",   // listed twice
        "bqnbrnkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRNKR w HKhe - 0 1",   // K and H name one right
        "bqnbrnkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRNKR w HEhi - 0 1",   // no file i
        "bqnbrnkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRNKR w GHhe - 0 1",   // G is the king's file
        "bqnbrnkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRNKR w H-he - 0 1",
    };
    for (const char* fen : refused) {
        char error[128] = "";
        EXPECT_FALSE(loadFen(fen, error)) << fen;
        EXPECT_NE(std::string(error).find("castling"), std::string::npos) << error;
    }
    // A file without a rook of that side, or a king off its first rank,
    // keeps no right.
    load("bqnbrnkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRNKR w HFhe - 0 1");
    EXPECT_EQ(position.castleFlags, whiteQueenSideLost);
    load("bqnbrnr1/ppppppkp/8/8/8/8/PPPPPPPP/BQNBRNKR w HEhe - 0 1");
    EXPECT_EQ(position.castleFlags, blackRightsLost);
    // Standard rules keep the standard field.
    chess960Rules = false;
    char error[128] = "";
    EXPECT_FALSE(loadFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", error));
}

TEST_F(Chess960Test, StandardChessKeepsItsMoveWordsAndText) {
    load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    MoveList& list = position.moveLists[1];
    generateLegalMoves(1, White, list);
    std::vector<Move> castles;
    for (int i = 0; i < list.count; i++)
        if (isCastle(list.entries[i].move)) castles.push_back(list.entries[i].move);
    ASSERT_EQ(castles.size(), 2u);
    EXPECT_EQ(castles[0], buildMove(E1, G1, King) | castleFlag);
    EXPECT_EQ(castles[1], buildMove(E1, C1, King) | castleFlag);
    EXPECT_EQ(text(castles[0]), "e1h1");
    chess960Rules = false;
    EXPECT_EQ(text(castles[0]), "e1g1");
    EXPECT_EQ(text(castles[1]), "e1c1");
}

}  // namespace
