// The SAN move reader of the book builder: the written forms it accepts, the
// ones it refuses, and the coordinate form with its castling and en-passant
// flags.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/book.h"
#include "support/frontend_harness.h"
#include "support/runner.h"

namespace {

const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const castling = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
const char* const promotion = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";
const char* const enPassant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2";

// Everything a reader must leave as it found it.
struct BoardState {
    int8_t board[64];
    uint64_t hashKey;
    int32_t ply, fiftyCount;
    int8_t castleFlags;
    Bitboard occupied[4], colours[2], pieces[12];
    int32_t kings[2], material[2];
};

BoardState boardState() {
    const Position& p = position;
    BoardState s;
    memset(&s, 0, sizeof s);
    memcpy(s.board, p.board, sizeof s.board);
    s.hashKey = p.hashKey;
    s.ply = p.ply;
    s.fiftyCount = p.fiftyCount;
    s.castleFlags = p.castleFlags;
    Bitboard occupied[4] = {p.occupied, p.occupiedRot90, p.occupiedA1H8, p.occupiedA8H1};
    Bitboard pieces[12] = {p.whitePawns, p.blackPawns, p.whiteKnights, p.blackKnights, p.whiteBishops,
                           p.blackBishops, p.whiteRooks, p.blackRooks, p.whiteQueens, p.blackQueens,
                           p.whiteKing, p.blackKing};
    memcpy(s.occupied, occupied, sizeof occupied);
    memcpy(s.pieces, pieces, sizeof pieces);
    s.colours[0] = p.whiteOccupied;
    s.colours[1] = p.blackOccupied;
    s.kings[0] = p.whiteKingSquare;
    s.kings[1] = p.blackKingSquare;
    s.material[0] = p.whiteMaterial;
    s.material[1] = p.blackMaterial;
    return s;
}

bool sameState(const BoardState& a, const BoardState& b) { return memcmp(&a, &b, sizeof a) == 0; }

std::string text(Move m) {
    char buffer[6];
    moveText(m, buffer, true);
    return buffer;
}

struct SanCase {
    const char* fen;
    int side;
    const char* token;
    const char* expected;  // coordinate text, "" when refused
    int captured;
    bool castle;
};

class SanReader : public ::testing::Test {
protected:
    void SetUp() override { prepareFrontEnd(); }
};

TEST_F(SanReader, ReadsTheWrittenForms) {
    const SanCase cases[] = {
        {start, White, "Nf3", "g1f3", 0, false},
        {start, White, "e4", "e2e4", 0, false},
        {start, White, "exd5", "", 0, false},
        {castling, White, "O-O", "e1g1", 0, true},
        {castling, White, "o-o", "e1g1", 0, true},
        {castling, White, "0-0", "e1g1", 0, true},
        {castling, White, "O-O-O+", "e1c1", 0, true},  // castling carries no check condition
        {castling, White, "O-O#", "e1g1", 0, true},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1", Black, "O-O-O", "e8c8", 0, true},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", White, "O-O-O-O", "", 0, false},
        // Qxf7 does not give check here: "#" asks for nothing, "+" does.
        {"7k/5p2/8/8/8/5Q2/8/4K3 w - - 0 1", White, "Qxf7#", "f3f7", 1, false},
        {"7k/5p2/8/8/8/5Q2/8/4K3 w - - 0 1", White, "Qxf7+", "", 0, false},
        {"6k1/5p2/8/8/8/5Q2/8/4K3 w - - 0 1", White, "Qxf7+", "f3f7", 1, false},
        // A lowercase b is the b-file, except when the move starts "bb".
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", White, "bb5", "f1b5", 0, false},
        {"4k3/8/8/8/8/2n5/1P6/4K3 w - - 0 1", White, "bxc3", "b2c3", 2, false},
        {promotion, White, "e8=Q", "e7e8q", 0, false},
        {promotion, White, "e8=n", "e7e8n", 0, false},
        {promotion, White, "e8", "", 0, false},  // fits all four promotions
        {promotion, White, "e8=K", "", 0, false},
        {promotion, White, "e8=", "", 0, false},
        {enPassant, White, "exd6", "e5d6", 1, false},
        // A capture without "x" is accepted; an "x" without a capture is not.
        {"4k3/8/8/8/8/5p2/8/4K1N1 w - - 0 1", White, "Nf3", "g1f3", 1, false},
        {start, White, "Nxf3", "", 0, false},
        // Disambiguation by file, by rank and by square.
        {"4k3/8/8/8/8/8/8/N1N1K3 w - - 0 1", White, "Nb3", "", 0, false},
        {"4k3/8/8/8/8/8/8/N1N1K3 w - - 0 1", White, "Nab3", "a1b3", 0, false},
        {"4k3/8/8/N7/8/8/8/N3K3 w - - 0 1", White, "Nb3", "", 0, false},
        {"4k3/8/8/N7/8/8/8/N3K3 w - - 0 1", White, "N1b3", "a1b3", 0, false},
        {"4k3/8/8/N7/8/8/8/N3K3 w - - 0 1", White, "Na5b3", "a5b3", 0, false},
        {"4k3/8/8/N7/8/8/8/N3K3 w - - 0 1", White, "Naxb3", "", 0, false},
        // A move that leaves the own king in check does not count.
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", White, "Nf4", "", 0, false},
        {start, Black, "Nf6", "g8f6", 0, false},
        {start, White, "e4!", "", 0, false},  // an annotation spoils the destination
        {start, White, "Xe4", "", 0, false},
        {start, White, "+", "", 0, false},
        {start, White, "e2e5", "e2e5", 0, false},  // coordinate form: no legality test
        {start, White, "e7e5", "", 0, false},
        {start, White, "e2e4e5", "e2e4", 0, false},
    };
    for (const SanCase& c : cases) {
        setupFen(c.fen);
        BoardState before = boardState();
        MoveEntry entry = {0, 0};
        bool read = readSanMove(c.token, 1, c.side, &entry);
        EXPECT_EQ(read, c.expected[0] != 0) << c.fen << " " << c.token;
        EXPECT_TRUE(sameState(before, boardState())) << c.token << " left the board changed";
        if (!read || !c.expected[0]) continue;
        EXPECT_EQ(text(entry.move), c.expected) << c.token;
        EXPECT_EQ(capturedPiece(entry.move), c.captured) << c.token;
        EXPECT_EQ(isCastle(entry.move), c.castle) << c.token;
        EXPECT_EQ(entry.score, 0);
    }
}

TEST_F(SanReader, EnPassantCarriesItsFlag) {
    setupFen(enPassant);
    MoveEntry entry;
    ASSERT_TRUE(readSanMove("exd6", 1, White, &entry));
    EXPECT_TRUE(isEnPassant(entry.move));
    EXPECT_EQ(movedPiece(entry.move), Pawn);
}

TEST_F(SanReader, RefusalsGoToTheDebugLog) {
    setupFen(start);
    MoveEntry entry;
    EXPECT_FALSE(readSanMove("exd5", 1, White, &entry));
    setupFen(promotion);
    EXPECT_FALSE(readSanMove("e8", 1, White, &entry));
    EXPECT_FALSE(readSanMove("", 1, White, &entry));
    EXPECT_FALSE(readSanMove("e7e5", 1, Black, &entry));  // no man of Black on e7
    std::string log = currentLog();
    EXPECT_NE(log.find("Illegal move: exd5\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Illegal move (ambiguous): e8\n"), std::string::npos) << log;
    EXPECT_EQ(countOccurrences(log, "Illegal move"), 2) << log;
}

// Castling and en passant written in coordinate form get the flags that
// unmake needs: playing and taking them back restores the board exactly.
TEST_F(SanReader, CoordinateCastlingAndEnPassantPlayAndTakeBack) {
    struct Case {
        const char* fen;
        int side;
        const char* token;
        bool castle, enPassant;
        int emptiedSquare;  // rook corner or captured pawn, empty after the move
    } cases[] = {
        {castling, White, "e1g1", true, false, 63},
        {castling, White, "e1c1", true, false, 56},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1", Black, "e8g8", true, false, 7},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1", Black, "e8c8", true, false, 0},
        {enPassant, White, "e5d6", false, true, 27},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 2", Black, "e4d3", false, true, 35},
    };
    for (const Case& c : cases) {
        setupFen(c.fen);
        BoardState before = boardState();
        MoveEntry entry;
        ASSERT_TRUE(readSanMove(c.token, 1, c.side, &entry)) << c.token;
        EXPECT_EQ(isCastle(entry.move), c.castle) << c.token;
        EXPECT_EQ(isEnPassant(entry.move), c.enPassant) << c.token;
        if (c.enPassant) {
            EXPECT_EQ(capturedPiece(entry.move), Pawn) << c.token;
        }
        makeMove(1, entry, c.side);
        EXPECT_EQ(position.board[c.emptiedSquare], 0) << c.token;
        unmakeMove(entry, c.side);
        EXPECT_TRUE(sameState(before, boardState())) << c.token << " was not taken back exactly";
    }
}

// Other coordinate tokens keep their plain form; a castling token whose rook
// half cannot be played is refused rather than built into a broken move.
TEST_F(SanReader, CoordinateFormWithoutFlags) {
    struct Case {
        const char* fen;
        const char* token;
        bool accepted;
    } cases[] = {
        {start, "e2d3", true},                              // diagonal, no pawn passed: plain move
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 2", "e5f6", true},  // no pawn behind f6
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1g1", false},    // no rook to castle with
        {"4k3/8/8/8/8/8/8/R3KB1R w - - 0 1", "e1g1", false}, // a man between king and rook
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1f1", true},
    };
    for (const auto& c : cases) {
        setupFen(c.fen);
        BoardState before = boardState();
        MoveEntry entry;
        bool read = readSanMove(c.token, 1, White, &entry);
        ASSERT_EQ(read, c.accepted) << c.fen << " " << c.token;
        if (!read) continue;
        EXPECT_FALSE(isCastle(entry.move) || isEnPassant(entry.move)) << c.token;
        makeMove(1, entry, White);
        unmakeMove(entry, White);
        EXPECT_TRUE(sameState(before, boardState())) << c.token;
    }
}

}  // namespace

namespace {

// The legal move of `side` whose coordinate text is `name`.
Move legalMove(int side, const std::string& name) {
    MoveList list;
    list.count = 0;
    generateLegalMoves(1, side, list);
    for (int i = 0; i < list.count; i++)
        if (text(list.entries[i].move) == name) return list.entries[i].move;
    return 0;
}

TEST_F(SanReader, TestSuiteFormsOfSan) {
    struct Case {
        const char* fen;
        const char* token;
        const char* expected;   // "" when refused
    } cases[] = {
        {promotion, "e8Q", "e7e8q"},
        {promotion, "e8n", "e7e8n"},
        {promotion, "e8Q+", "e7e8q"},
        {promotion, "e8=Q+", "e7e8q"},
        {promotion, "e8", ""},   // still all four promotions
        {start, "e4!", "e2e4"},
        {start, "Nf3!?", "g1f3"},
        {enPassant, "exd6e.p.", "e5d6"},
        {"7k/5p2/8/8/8/5Q2/8/4K3 w - - 0 1", "Qxf7+", ""},   // the check mark still asks for a check
        {"7k/5p2/8/8/8/5Q2/8/4K3 w - - 0 1", "Qxf7", "f3f7"},
        {start, "Nxf3", ""},
    };
    for (const Case& c : cases) {
        setupFen(c.fen);
        BoardState before = boardState();
        MoveEntry entry = {0, 0};
        bool read = readEpdSanMove(c.token, 1, White, &entry);
        EXPECT_EQ(read, c.expected[0] != 0) << c.token;
        EXPECT_TRUE(sameState(before, boardState())) << c.token;
        if (read) {
            EXPECT_EQ(text(entry.move), c.expected) << c.token;
        }
    }
}

TEST_F(SanReader, WritesSanOfLegalMoves) {
    struct Case {
        const char* fen;
        int side;
        const char* move;
        const char* san;
    } cases[] = {
        {start, White, "g1f3", "Nf3"},
        {start, White, "e2e4", "e4"},
        {start, Black, "b8c6", "Nc6"},
        {castling, White, "e1g1", "O-O"},
        {castling, White, "e1c1", "O-O-O"},
        {promotion, White, "e7e8q", "e8=Q+"},
        {promotion, White, "e7e8n", "e8=N"},
        {enPassant, White, "e5d6", "exd6"},
        {"4k3/8/8/8/8/2n5/1P6/4K3 w - - 0 1", White, "b2c3", "bxc3"},
        {"4k3/8/8/8/8/8/8/N1N1K3 w - - 0 1", White, "a1b3", "Nab3"},
        {"4k3/8/8/N7/8/8/8/N3K3 w - - 0 1", White, "a1b3", "N1b3"},
        {"4k3/8/8/8/8/8/8/N3K1N1 w - - 0 1", White, "g1f3", "Nf3"},
        {"1k6/8/8/8/4Q2Q/8/8/K6Q w - - 0 1", White, "h4e1", "Qh4e1"},
        {"1k6/8/8/8/7Q/8/8/K6Q w - - 0 1", White, "h4e1", "Q4e1"},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", White, "d1d8", "Rd8#"},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", White, "d1d7", "Rd7"},
        {"6k1/6pp/8/8/8/8/5PPP/3R2K1 w - - 0 1", White, "d1d8", "Rd8+"},
    };
    for (const Case& c : cases) {
        setupFen(c.fen);
        Move m = legalMove(c.side, c.move);
        ASSERT_NE(m, 0u) << c.fen << " " << c.move;
        BoardState before = boardState();
        EXPECT_EQ(sanText(m, 1, c.side), c.san) << c.fen << " " << c.move;
        EXPECT_TRUE(sameState(before, boardState())) << c.move;
        // What the writer writes, the reader reads back as the same move.
        MoveEntry entry = {0, 0};
        EXPECT_TRUE(readSanMove(c.san, 1, c.side, &entry)) << c.san;
        EXPECT_EQ(text(entry.move), c.move) << c.san;
    }
}

}  // namespace
