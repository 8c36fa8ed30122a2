// Move generation, make/unmake and the attack test: perft counts of known
// positions, exact restoration on unmake, incremental fields against a fresh
// rebuild, the generation order, and hand-checked single moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/tables.h"

namespace {

const char* const kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char* const rookEndgame = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
const char* const promotions = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
const char* const promotionsMirrored = "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1";
const char* const checkedKnight = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
const char* const middlegame = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

class MovesTest : public ::testing::Test {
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

int square(const char* name) { return ('8' - name[1]) * 8 + (name[0] - 'a'); }

std::string text(Move m) {
    char buffer[6];
    moveText(m, buffer, true);
    return buffer;
}

std::vector<Move> listed(const MoveList& list) {
    std::vector<Move> moves;
    for (int i = 0; i < list.count; i++) moves.push_back(list.entries[i].move);
    return moves;
}

std::vector<Move> captures(int side, int ply = 1) {
    MoveList& list = position.moveLists[ply];
    list.count = 0;
    generateCaptures(ply, side, list);
    return listed(list);
}

std::vector<Move> quietMoves(int side) {
    MoveList& list = position.moveLists[1];
    list.count = 0;
    generateQuietMoves(side, list);
    return listed(list);
}

std::vector<std::string> texts(const std::vector<Move>& moves) {
    std::vector<std::string> result;
    for (Move m : moves) result.push_back(text(m));
    return result;
}

bool contains(const std::vector<Move>& moves, Move m) {
    for (Move x : moves)
        if (x == m) return true;
    return false;
}

// ---- Perft ----

struct PerftCase {
    const char* fen;
    int depth;
    uint64_t nodes;
};

TEST_F(MovesTest, PerftCountsOfKnownPositions) {
    const PerftCase cases[] = {
        {startFen, 4, 197281},
        {startFen, 5, 4865609},
        {kiwipete, 3, 97862},
        {kiwipete, 4, 4085603},
        {rookEndgame, 5, 674624},
        {promotions, 4, 422333},
        {promotionsMirrored, 4, 422333},
        {checkedKnight, 4, 2103487},
        {middlegame, 4, 3894594},
        // The middlegame position without the bishop on g4.
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P3/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3065277},
    };
    for (const PerftCase& c : cases) {
        load(c.fen);
        EXPECT_EQ(perft(c.depth, 1, sideToMove), c.nodes) << c.fen << " depth " << c.depth;
    }
}

// Perft counts its last ply without making most moves; at every node of a
// three-ply tree that count must equal the number of moves that survive
// being made and tested. The positions hold pins on every kind of line,
// pinned pawns that may only capture their pinner (also promoting), en
// passant that would expose the king along a rank or a diagonal, checks,
// and castling next to attacked squares.
TEST_F(MovesTest, LastPlyCountEqualsMakingEveryMove) {
    const char* const fens[] = {
        kiwipete, rookEndgame, promotions, promotionsMirrored, checkedKnight, middlegame,
        "7b/6P1/5K2/8/8/8/8/k7 w - - 0 1",                   // g7 may only take h8, promoting
        "4k3/8/8/8/8/2b5/3P4/4K3 w - - 0 1",                 // d2 pinned on the diagonal
        "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1",                  // exd6 would open the rank
        "1b5k/8/8/3pP3/8/8/7K/8 w - d6 0 1",                 // exd6 stays on e5's pin line
        "7b/8/8/3pP3/8/8/1K6/7k w - d6 0 1",                 // exd6 leaves it
        "7k/8/8/2KPp2q/8/8/8/8 w - e6 0 1",                  // dxe6 clears the fifth rank
        "4k3/8/8/8/1b6/8/3P4/4K2R w K - 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
        "r3k2r/8/8/4Q3/8/8/8/R3K2R b KQkq - 0 1",            // in check
        "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1",                 // bishop pinned on the file
        "4k3/8/8/q7/8/8/3N4/4K3 w - - 0 1",                  // knight pinned, no move
        "8/2p5/3p4/KP5r/1R2Pp1k/8/6P1/8 b - e3 0 1",
    };
    struct Checker {
        std::string failure;
        void walk(int depth, int p, int side) {
            MoveList legal;
            generateLegalMoves(p, side, legal);
            uint64_t counted = perft(1, p, side);
            if (counted != (uint64_t)legal.count && failure.empty()) {
                char fen[100];
                int n = 0;
                for (int s = 0; s < 64; ++s) n += snprintf(fen + n, sizeof fen - n, "%d", position.board[s] + 6);
                failure = "board " + std::string(fen) + " side " + std::to_string(side) + ": " +
                          std::to_string(counted) + " instead of " + std::to_string(legal.count);
            }
            if (depth == 1) return;
            for (int i = 0; i < legal.count && failure.empty(); i++) {
                makeMove(p, legal.entries[i], side);
                walk(depth - 1, p + 1, side ^ 1);
                unmakeMove(legal.entries[i], side);
            }
        }
    };
    for (const char* fen : fens) {
        load(fen);
        Checker checker;
        checker.walk(3, 1, sideToMove);
        EXPECT_EQ(checker.failure, "") << fen;
    }
}

TEST_F(MovesTest, PerftLeavesTheGamePositionAsItWas) {
    load(kiwipete);
    uint64_t key = position.hashKey;
    int8_t board[64];
    memcpy(board, position.board, sizeof board);
    perft(3, 1, White);
    EXPECT_EQ(position.ply, 0);
    EXPECT_EQ(position.hashKey, key);
    EXPECT_EQ(memcmp(board, position.board, sizeof board), 0);
}

// ---- State restoration ----

// The fields that setupPosition derives from the board.
#define DERIVED_FIELDS(X)                                                                          \
    X(hashKey) X(whiteNonPawnCount) X(whiteTotalCount) X(blackNonPawnCount) X(blackTotalCount)    \
    X(whiteKingSquare) X(blackKingSquare) X(whiteMaterial) X(blackMaterial) X(occupied)           \
    X(occupiedRot90) X(occupiedA1H8) X(occupiedA8H1) X(whiteOccupied) X(blackOccupied) X(empty)   \
    X(whitePawns) X(blackPawns) X(whiteKnights) X(blackKnights) X(whiteBishops) X(blackBishops)   \
    X(whiteRooks) X(blackRooks) X(whiteQueens) X(blackQueens) X(whiteKing) X(blackKing)

// The game state of the position at search ply p: the board, every field
// derived from it, and the counters and histories. History entries count
// only below ply, en-passant entries only up to p; the rest is not copied.
struct Snapshot {
#define DECLARE(field) decltype(Position::field) field;
    DERIVED_FIELDS(DECLARE)
#undef DECLARE
    int8_t whiteCount[5], blackCount[5], board[64];
    int32_t ply, fiftyCount, castleFlags, epCount;
    Bitboard rank3Mask, rank6Mask;
    MoveEntry moveHistory[historySize];
    int32_t castleHistory[historySize], fiftyHistory[historySize];
    uint64_t keyHistory[historySize];
    int32_t epSquareWhite[maxSearchPly], epSquareBlack[maxSearchPly];
};

void capture(Snapshot& s, int p) {
    const Position& pos = position;
#define COPY(field) s.field = pos.field;
    DERIVED_FIELDS(COPY)
#undef COPY
    memcpy(s.whiteCount, pos.whiteCount, sizeof s.whiteCount);
    memcpy(s.blackCount, pos.blackCount, sizeof s.blackCount);
    memcpy(s.board, pos.board, sizeof s.board);
    s.ply = pos.ply;
    s.fiftyCount = pos.fiftyCount;
    s.castleFlags = pos.castleFlags;
    s.epCount = p + 1;
    s.rank3Mask = pos.rank3Mask;
    s.rank6Mask = pos.rank6Mask;
    memcpy(s.moveHistory, pos.moveHistory, pos.ply * sizeof s.moveHistory[0]);
    memcpy(s.castleHistory, pos.castleHistory, pos.ply * sizeof s.castleHistory[0]);
    memcpy(s.fiftyHistory, pos.fiftyHistory, pos.ply * sizeof s.fiftyHistory[0]);
    memcpy(s.keyHistory, pos.keyHistory, pos.ply * sizeof s.keyHistory[0]);
    memcpy(s.epSquareWhite, pos.epSquareWhite, s.epCount * sizeof s.epSquareWhite[0]);
    memcpy(s.epSquareBlack, pos.epSquareBlack, s.epCount * sizeof s.epSquareBlack[0]);
}

// Name of the first field in which a differs from b; empty when they agree.
// derivedOnly limits the comparison to what setupPosition builds.
std::string difference(const Snapshot& a, const Snapshot& b, bool derivedOnly = false) {
#define COMPARE(field) \
    if (a.field != b.field) return #field;
    DERIVED_FIELDS(COMPARE)
#undef COMPARE
    if (memcmp(a.whiteCount, b.whiteCount, sizeof a.whiteCount)) return "whiteCount";
    if (memcmp(a.blackCount, b.blackCount, sizeof a.blackCount)) return "blackCount";
    if (memcmp(a.board, b.board, sizeof a.board)) return "board";
    if (derivedOnly) return "";
    if (a.ply != b.ply) return "ply";
    if (a.fiftyCount != b.fiftyCount) return "fiftyCount";
    if (a.castleFlags != b.castleFlags) return "castleFlags";
    if (a.rank3Mask != b.rank3Mask || a.rank6Mask != b.rank6Mask) return "rank masks";
    int n = a.ply;
    if (memcmp(a.moveHistory, b.moveHistory, n * sizeof a.moveHistory[0])) return "moveHistory";
    if (memcmp(a.castleHistory, b.castleHistory, n * sizeof a.castleHistory[0])) return "castleHistory";
    if (memcmp(a.fiftyHistory, b.fiftyHistory, n * sizeof a.fiftyHistory[0])) return "fiftyHistory";
    if (memcmp(a.keyHistory, b.keyHistory, n * sizeof a.keyHistory[0])) return "keyHistory";
    int e = std::min(a.epCount, b.epCount);
    if (memcmp(a.epSquareWhite, b.epSquareWhite, e * sizeof a.epSquareWhite[0])) return "epSquareWhite";
    if (memcmp(a.epSquareBlack, b.epSquareBlack, e * sizeof a.epSquareBlack[0])) return "epSquareBlack";
    return "";
}

// What changed in the game state since `before` was taken at search ply p.
std::string changedSince(const Snapshot& before, int p) {
    static Snapshot now;
    capture(now, p);
    return difference(now, before);
}

// Walks the legal tree: after every makeMove of the first rebuildPlies
// plies the incremental fields must equal a fresh setupPosition of the
// board, and after every unmakeMove the game state must equal the one
// before the move, bit for bit.
struct Walker {
    int rebuildPlies;
    std::vector<std::string> line;
    std::string failure;

    void walk(int depth, int p, int side) {
        MoveList& list = position.moveLists[p];
        list.count = 0;
        generateCaptures(p, side, list);
        generateQuietMoves(side, list);
        std::unique_ptr<Snapshot> before(new Snapshot);
        for (int i = 0; i < list.count && failure.empty(); i++) {
            MoveEntry entry = list.entries[i];
            line.push_back(text(entry.move));
            capture(*before, p);
            makeMove(p, entry, side);
            if (p <= rebuildPlies) checkAgainstRebuild(p + 1);
            if (failure.empty() && depth > 1 && !inCheck(side)) walk(depth - 1, p + 1, side ^ 1);
            unmakeMove(entry, side);
            std::string changed = changedSince(*before, p);
            if (failure.empty() && !changed.empty()) fail("after unmake, " + changed);
            line.pop_back();
        }
    }

    void checkAgainstRebuild(int p) {
        static Position backup;
        static Snapshot incremental, rebuilt;
        capture(incremental, p);
        backup = position;
        clearPosition();
        memcpy(position.board, backup.board, sizeof position.board);
        setupPosition();
        capture(rebuilt, p);
        position = backup;
        std::string differs = difference(incremental, rebuilt, true);
        if (!differs.empty()) fail("after make, differs from a rebuild in " + differs);
    }

    void fail(const std::string& what) {
        failure = what + " (line";
        for (const std::string& move : line) failure += " " + move;
        failure += ")";
    }
};

TEST_F(MovesTest, UnmakeRestoresAndMakeMatchesARebuild) {
    const char* fens[] = {kiwipete, rookEndgame, promotions, promotionsMirrored, checkedKnight,
                          "r3k2r/8/8/8/3pPp2/8/8/R3K1R1 b Qk e3 0 1"};
    for (const char* fen : fens) {
        load(fen);
        Walker walker{2, {}, ""};
        walker.walk(3, 1, sideToMove);
        EXPECT_EQ(walker.failure, "") << fen;
    }
}

// ---- Generation order ----

TEST_F(MovesTest, StartPositionQuietOrder) {
    load(startFen);
    EXPECT_TRUE(captures(White).empty());
    std::vector<std::string> expected = {"g1h3", "g1f3", "b1c3", "b1a3", "h2h4", "g2g4", "f2f4",
                                         "e2e4", "d2d4", "c2c4", "b2b4", "a2a4", "h2h3", "g2g3",
                                         "f2f3", "e2e3", "d2d3", "c2c3", "b2b3", "a2a3"};
    EXPECT_EQ(texts(quietMoves(White)), expected);
}

TEST_F(MovesTest, BlackQuietOrderAfterAFirstMove) {
    load("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1");
    std::vector<std::string> expected = {"g8h6", "g8f6", "b8c6", "b8a6", "h7h5", "g7g5", "f7f5",
                                         "e7e5", "d7d5", "c7c5", "b7b5", "a7a5", "h7h6", "g7g6",
                                         "f7f6", "e7e6", "d7d6", "c7c6", "b7b6", "a7a6"};
    EXPECT_EQ(texts(quietMoves(Black)), expected);
}

TEST_F(MovesTest, PromotionsComeQueenRookBishopKnight) {
    load("k7/4P3/8/8/8/8/8/K7 w - - 0 1");
    std::vector<Move> quiet = quietMoves(White);
    std::vector<Move> pushes;
    for (Move m : quiet)
        if (fromSquare(m) == square("e7")) pushes.push_back(m);
    ASSERT_EQ(pushes.size(), 4u);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(pushes[i], buildMove(square("e7"), square("e8"), Pawn, 0, Queen - i));
    }
    load("k2r1r2/4P3/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(texts(captures(White)), (std::vector<std::string>{"e7f8q", "e7f8r", "e7f8b", "e7f8n",
                                                                 "e7d8q", "e7d8r", "e7d8b", "e7d8n"}));
    EXPECT_EQ(captures(White)[0], buildMove(square("e7"), square("f8"), Pawn, Rook, Queen));
}

TEST_F(MovesTest, BlackPromotionsMirrorWhite) {
    load("k7/8/8/8/8/8/3p4/K1R1R3 b - - 0 1");
    EXPECT_EQ(texts(captures(Black)), (std::vector<std::string>{"d2e1q", "d2e1r", "d2e1b", "d2e1n",
                                                                 "d2c1q", "d2c1r", "d2c1b", "d2c1n"}));
}

TEST_F(MovesTest, TwoPawnCapturersFromTheAFileSideFirst) {
    load("4k3/8/8/4p3/3P1P2/8/8/4K3 w - - 0 1");
    EXPECT_EQ(texts(captures(White)), (std::vector<std::string>{"d4e5", "f4e5"}));
    load("4k3/8/8/3p1p2/4P3/8/8/4K3 b - - 0 1");
    EXPECT_EQ(texts(captures(Black)), (std::vector<std::string>{"f5e4", "d5e4"}));
}

// Types in the order knight, rook, queen, bishop, pawn, king for White and
// knight, queen, rook, bishop, pawn, king for Black; the targets of one man
// in bitScan order.
TEST_F(MovesTest, PieceCaptureOrderPerColour) {
    load("7k/8/2p1p3/p3p2p/3N1P2/Q7/4p1B1/4K2R w - - 0 1");
    EXPECT_EQ(texts(captures(White)), (std::vector<std::string>{"d4e2", "d4e6", "d4c6", "h1h5", "a3a5", "g2c6",
                                                                 "f4e5", "e1e2"}));
    load("4k2r/4P1b1/q7/3n1p2/P3P2P/2P1P3/8/7K b - - 0 1");
    EXPECT_EQ(texts(captures(Black)), (std::vector<std::string>{"d5e3", "d5c3", "d5e7", "a6a4", "h8h4", "g7c3",
                                                                 "f5e4", "e8e7"}));
}

TEST_F(MovesTest, EnPassantCaptureCarriesItsFlag) {
    load("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    std::vector<Move> list = captures(White);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], buildMove(square("e5"), square("d6"), Pawn, Pawn) | enPassantFlag);
    // The same placement without the double step: no capture at all.
    load("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(captures(White).empty());
    // A capture onto a man never carries the flag.
    load("4k3/8/3n4/4P3/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(captures(White), (std::vector<Move>{buildMove(square("e5"), square("d6"), Pawn, Knight)}));
}

TEST_F(MovesTest, EnPassantInTheTreeReadsTheDoubleStepOfTheMovePlayed) {
    load("4k3/8/8/8/4p3/8/3P4/4K3 w - - 0 1");
    Move doubleStep = buildMove(square("d2"), square("d4"), Pawn);
    makeMove(1, MoveEntry{doubleStep, 0}, White);
    EXPECT_EQ(position.epSquareWhite[2], square("d3"));
    EXPECT_EQ(captures(Black, 2), (std::vector<Move>{buildMove(square("e4"), square("d3"), Pawn, Pawn) |
                                                      enPassantFlag}));
    unmakeMove(MoveEntry{doubleStep, 0}, White);
}

struct CastlingCase {
    const char* fen;
    bool kingSide, queenSide;
};

TEST_F(MovesTest, CastlingOnlyWhenFullyLegal) {
    const CastlingCase cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},
        {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", false, true},
        {"4k3/8/8/8/8/8/8/R3K2R w K - 0 1", true, false},
        {"4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},    // f1 attacked
        {"4k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},   // g1 attacked
        {"4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, false},  // in check
        {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},    // only b1 attacked
        {"2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},   // c1 attacked
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", true, false},    // b1 occupied
        {"4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", false, true},    // g1 occupied
    };
    for (const CastlingCase& c : cases) {
        load(c.fen);
        std::vector<Move> quiet = quietMoves(White);
        EXPECT_EQ(contains(quiet, buildMove(60, 62, King) | castleFlag), c.kingSide) << c.fen;
        EXPECT_EQ(contains(quiet, buildMove(60, 58, King) | castleFlag), c.queenSide) << c.fen;
        // The generator lists exactly what the shared test allows.
        EXPECT_EQ(canCastle(White, G1), c.kingSide) << c.fen;
        EXPECT_EQ(canCastle(White, C1), c.queenSide) << c.fen;
        // The layout part looks at neither rights nor attacks.
        EXPECT_EQ(castlingPathClear(White, E1, G1), position.board[F1] == 0 && position.board[G1] == 0)
            << c.fen;
        EXPECT_EQ(castlingPathClear(White, E1, C1), position.board[B1] == 0) << c.fen;
        // Castling moves come first.
        if (c.kingSide || c.queenSide) {
            EXPECT_TRUE(isCastle(quiet[0])) << c.fen;
        }
    }
    load("r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1");
    std::vector<Move> black = quietMoves(Black);
    EXPECT_EQ(black[0], buildMove(4, 6, King) | castleFlag);
    EXPECT_EQ(black[1], buildMove(4, 2, King) | castleFlag);
}

TEST_F(MovesTest, CastlingNeedsTheRookEvenWithTheRightHeld) {
    // Rights held in the flags but the h1 rook gone (as after an editor setup).
    load("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    position.board[63] = 0;
    std::vector<Move> quiet = quietMoves(White);
    EXPECT_FALSE(contains(quiet, buildMove(60, 62, King) | castleFlag));
}

// Walks every pseudo-legal move `depth` plies into the position and counts
// the moves `fails` finds wrong: it gets the move, its side, what `before`
// said of it before it was made, and whether it was legal. Legal moves are
// walked further.
template <typename Before, typename Fails>
int failuresOverTree(int depth, int p, int side, Before before, Fails fails) {
    MoveList& list = position.moveLists[p];
    list.count = 0;
    generateCaptures(p, side, list);
    generateQuietMoves(side, list);
    int bad = 0;
    for (int i = 0; i < list.count; i++) {
        MoveEntry entry = list.entries[i];
        bool said = before(entry.move, side);
        makeMove(p, entry, side);
        bool legal = !inCheck(side);
        if (fails(entry.move, side, said, legal)) bad++;
        if (legal && depth > 1) bad += failuresOverTree(depth - 1, p + 1, side ^ 1, before, fails);
        unmakeMove(entry, side);
    }
    return bad;
}

// A move the legality test may skip never leaves its own king attacked:
// every pseudo-legal move of a side not in check, a few plies into positions
// full of pins, checks and en passant. Returns the moves that break it.
int exposedButSkipped(int depth, int p, int side) {
    auto skipped = [](Move m, int mover) { return !inCheck(mover) && !mayExposeKing(mover, m); };
    return failuresOverTree(depth, p, side, skipped, [](Move, int, bool said, bool legal) { return said && !legal; });
}

TEST_F(MovesTest, MovesThatCannotExposeTheKingAreLegal) {
    for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                            "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
                            // exd6 e.p. lifts the pawn that hid a2 from the bishop
                            "7k/5b2/8/3pP3/8/8/K7/8 w - d6 0 1"}) {
        SCOPED_TRACE(fen);
        load(fen);
        EXPECT_EQ(exposedButSkipped(3, 1, sideToMove), 0);
    }
}

// The check test before a move agrees with the attack test after it, for
// every legal move a few plies into positions with discovered checks,
// promotions, castling and en passant; castling and en passant may only err
// toward a check. Returns the moves where they disagree. `before` is the
// one-move test or the one from a node's check squares.
template <typename Before>
int checkTestMisses(int depth, int p, int side, Before before) {
    auto disagrees = [](Move m, int mover, bool said, bool legal) {
        if (!legal) return false;
        bool check = inCheck(mover ^ 1) != 0;
        return isCastle(m) || isEnPassant(m) ? check && !said : check != said;
    };
    return failuresOverTree(depth, p, side, before, disagrees);
}

TEST_F(MovesTest, TheCheckTestBeforeAMoveAgreesWithTheAttackTestAfterIt) {
    auto fromCheckInfo = [](Move m, int side) {
        CheckInfo ci;
        findCheckInfo(ci, side);
        return mayGiveCheck(ci, m, side);
    };
    for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                            "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
                            "5k2/8/8/8/8/8/8/R3K2R w KQ - 0 1",            // O-O checks with the rook on f1
                            "3k4/8/8/2pP4/8/8/8/K2R4 w - c6 0 1",          // dxc6 e.p. opens the d-file
                            "2r5/1P6/k7/8/8/8/8/6K1 w - - 0 1",            // bxc8=Q checks through b7
                            "4k3/8/4N3/8/8/4R3/8/K7 w - - 0 1"}) {         // the knight uncovers the rook
        SCOPED_TRACE(fen);
        load(fen);
        EXPECT_EQ(checkTestMisses(3, 1, sideToMove, [](Move m, int side) { return mayGiveCheck(m, side); }), 0);
        EXPECT_EQ(checkTestMisses(3, 1, sideToMove, fromCheckInfo), 0);
    }
}

TEST_F(MovesTest, CapturesComeBeforeQuietMovesAndListsAreNotCleared) {
    load(kiwipete);
    MoveList& list = position.moveLists[1];
    list.count = 0;
    generateCaptures(1, White, list);
    int captureCount = list.count;
    generateQuietMoves(White, list);
    ASSERT_GT(captureCount, 0);
    for (int i = 0; i < list.count; i++) EXPECT_EQ(capturedPiece(list.entries[i].move) != 0, i < captureCount);
    int total = list.count;
    list.count = 0;
    generateCaptures(1, White, list);
    generateCaptures(1, White, list);
    EXPECT_EQ(list.count, 2 * captureCount);
    EXPECT_EQ(list.entries[0].move, list.entries[captureCount].move);
    EXPECT_GT(total, captureCount);
}

TEST_F(MovesTest, FullListKeepsItsEntriesAndWritesNothingBeyond) {
    load(startFen);
    MoveList& list = position.moveLists[1];
    list.count = moveListSize - 3;
    position.moveLists[2].count = 12345;
    generateQuietMoves(White, list);
    EXPECT_EQ(list.count, moveListSize);
    EXPECT_EQ(list.entries[moveListSize - 1].move, buildMove(square("b1"), square("c3"), Knight));
    EXPECT_EQ(position.moveLists[2].count, 12345);
}

// ---- Make and unmake ----

TEST_F(MovesTest, DoubleStepSetsTheEnPassantSquareAndUnmakeRestoresAll) {
    load(startFen);
    static Snapshot before;
    capture(before, 1);
    MoveEntry e4{buildMove(square("e2"), square("e4"), Pawn), 17};
    makeMove(1, e4, White);
    EXPECT_EQ(position.epSquareWhite[2], 44);
    EXPECT_EQ(position.fiftyCount, 0);
    EXPECT_EQ(position.hashKey, before.hashKey ^ pieceKey(Pawn, square("e2")) ^ pieceKey(Pawn, square("e4")));
    EXPECT_EQ(position.moveHistory[0].move, e4.move);
    EXPECT_EQ(position.moveHistory[0].score, 17);
    EXPECT_EQ(position.ply, 1);
    unmakeMove(e4, White);
    EXPECT_EQ(changedSince(before, 1), "");

    load("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1");
    makeMove(3, MoveEntry{buildMove(square("e7"), square("e5"), Pawn), 0}, Black);
    EXPECT_EQ(position.epSquareBlack[4], 20);
    EXPECT_EQ(position.epSquareWhite[4], -1);
}

TEST_F(MovesTest, KingSideCastlingMovesBothMen) {
    load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 20");
    static Snapshot before;
    capture(before, 1);
    MoveEntry castle{buildMove(60, 62, King) | castleFlag, 0};
    makeMove(1, castle, White);
    EXPECT_EQ(position.board[62], King);
    EXPECT_EQ(position.board[61], Rook);
    EXPECT_EQ(position.board[63], 0);
    EXPECT_EQ(position.board[60], 0);
    EXPECT_EQ(position.castleFlags, 3);
    EXPECT_EQ(position.whiteKingSquare, 62);
    EXPECT_EQ(position.fiftyCount, 4);
    unmakeMove(castle, White);
    EXPECT_EQ(changedSince(before, 1), "");
}

// The mover of each move is told by the colour of the man on its target
// square, also after castling and a promotion that captures; each take-back
// returns that colour, and the last leaves the position as it was.
TEST_F(MovesTest, TakeBackLastMoveTakesBackForTheMover) {
    load("r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1");
    static Snapshot before;
    capture(before, 1);
    const MoveEntry moves[] = {
        {buildMove(E1, G1, King) | castleFlag, 0},
        {buildMove(E8, G8, King) | castleFlag, 0},
        {buildMove(B7, A8, Pawn, Rook, Queen), 0},
    };
    const int sides[] = {White, Black, White};
    for (int i = 0; i < 3; i++) makeMove(1 + i, moves[i], sides[i]);
    for (int i = 2; i >= 0; i--) EXPECT_EQ(takeBackLastMove(), sides[i]) << i;
    EXPECT_EQ(position.ply, 0);
    EXPECT_EQ(changedSince(before, 1), "");
}

// Make and unmake tell castling by the same thing, the castle flag: a king
// move between the castling squares without it moves the king alone, and
// unmake gives back the position bit for bit.
TEST_F(MovesTest, KingMoveWithoutTheCastleFlagMovesNoRook) {
    struct KingCase {
        const char* fen;
        int from, to, side, rookHome;
    };
    const KingCase cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 60, 62, White, 63},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 60, 58, White, 56},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 4, 6, Black, 7},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 4, 2, Black, 0},
    };
    static Snapshot before;
    for (const KingCase& c : cases) {
        SCOPED_TRACE(c.to);
        load(c.fen);
        capture(before, 1);
        MoveEntry step{buildMove(c.from, c.to, King), 0};
        makeMove(1, step, c.side);
        int sign = c.side ? 1 : -1;
        EXPECT_EQ(position.board[c.to], sign * King);
        EXPECT_EQ(position.board[c.rookHome], sign * Rook);
        EXPECT_EQ(position.board[(c.from + c.to) / 2], 0);
        unmakeMove(step, c.side);
        EXPECT_EQ(changedSince(before, 1), "");
        // With the flag the rook goes along, and comes back.
        MoveEntry castle{step.move | castleFlag, 0};
        makeMove(1, castle, c.side);
        EXPECT_EQ(position.board[(c.from + c.to) / 2], sign * Rook);
        EXPECT_EQ(position.board[c.rookHome], 0);
        unmakeMove(castle, c.side);
        EXPECT_EQ(changedSince(before, 1), "");
    }
}

TEST_F(MovesTest, RookTakesRookInTheCornersLosesBothRights) {
    load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    makeMove(1, MoveEntry{buildMove(63, 7, Rook, Rook), 0}, White);
    EXPECT_EQ(position.castleFlags, 1 | 4);
    EXPECT_EQ(position.fiftyCount, 0);
    EXPECT_EQ(position.blackMaterial, 500);
}

TEST_F(MovesTest, EnPassantRemovesThePawnBesideAndUnmakePutsItBack) {
    load("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    static Snapshot before;
    capture(before, 1);
    MoveEntry ep{buildMove(28, 19, Pawn, Pawn) | enPassantFlag, 0};
    makeMove(1, ep, White);
    Bitboard d5 = squareMask[27];
    EXPECT_EQ(position.board[27], 0);
    EXPECT_EQ(position.board[19], Pawn);
    EXPECT_FALSE(position.blackPawns & d5);
    EXPECT_FALSE(position.blackOccupied & d5);
    EXPECT_FALSE(position.occupied & d5);
    EXPECT_FALSE(position.occupiedRot90 & squareMask[rot90Map[27]]);
    EXPECT_FALSE(position.occupiedA1H8 & squareMask[a1h8Map[27]]);
    EXPECT_FALSE(position.occupiedA8H1 & squareMask[a8h1Map[27]]);
    EXPECT_EQ(position.blackTotalCount, 0);
    unmakeMove(ep, White);
    EXPECT_EQ(position.board[27], -Pawn);
    EXPECT_EQ(position.board[19], 0);
    EXPECT_EQ(changedSince(before, 1), "");
}

TEST_F(MovesTest, PromotionWithCaptureUpdatesCountsMaterialKeyAndRights) {
    load("r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1");
    static Snapshot before;
    capture(before, 1);
    MoveEntry promotion{buildMove(square("b7"), square("a8"), Pawn, Rook, Queen), 0};
    makeMove(1, promotion, White);
    EXPECT_EQ(position.whiteCount[Pawn - 1], before.whiteCount[Pawn - 1] - 1);
    EXPECT_EQ(position.whiteCount[Queen - 1], before.whiteCount[Queen - 1] + 1);
    EXPECT_EQ(position.whiteNonPawnCount, before.whiteNonPawnCount + 1);
    EXPECT_EQ(position.whiteMaterial, before.whiteMaterial + 800);
    EXPECT_EQ(position.blackMaterial, before.blackMaterial - 500);
    EXPECT_EQ(position.blackNonPawnCount, before.blackNonPawnCount - 1);
    EXPECT_EQ(position.castleFlags, before.castleFlags | 8);
    EXPECT_EQ(position.hashKey, before.hashKey ^ pieceKey(Pawn, square("b7")) ^ pieceKey(Queen, 0) ^
                                    pieceKey(-Rook, 0));
    EXPECT_EQ(position.board[0], Queen);
    EXPECT_EQ(position.whiteQueens, squareMask[0]);
    unmakeMove(promotion, White);
    EXPECT_EQ(changedSince(before, 1), "");
}

// ---- Attacks ----

TEST_F(MovesTest, AttacksInTheStartPosition) {
    load(startFen);
    EXPECT_EQ(attackedBy(45, White), Pawn);   // f3
    EXPECT_EQ(attackedBy(47, White), Pawn);   // h3
    EXPECT_EQ(attackedBy(40, White), Pawn);   // a3
    EXPECT_EQ(attackedBy(36, White), 0);      // e4
    EXPECT_EQ(attackedBy(43, White), Pawn);   // d3
    EXPECT_EQ(attackedBy(21, Black), Pawn);   // f6
    EXPECT_EQ(attackedBy(square("f1"), White), King);   // only the king on e1
}

TEST_F(MovesTest, FirstAttackerInTheFixedOrder) {
    // d5 attacked by the knight on f4 and the queen on d1: knight first.
    load("4k3/8/8/8/5N2/8/8/3QK3 w - - 0 1");
    EXPECT_EQ(attackedBy(square("d5"), White), Knight);
    // Only the king and a rook reach e2: rook before king.
    load("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_EQ(attackedBy(square("a8"), White), Rook);
    EXPECT_EQ(attackedBy(square("e2"), White), King);
    EXPECT_EQ(attackedBy(square("d1"), White), Rook);
    // A queen on the diagonal and a bishop behind it: the bishop's own
    // diagonal is blocked by the queen, so the queen is found.
    load("4k3/8/8/8/8/2Q5/1B6/4K3 w - - 0 1");
    EXPECT_EQ(attackedBy(square("e5"), White), Queen);
    EXPECT_EQ(attackedBy(square("a1"), White), Bishop);
}

TEST_F(MovesTest, BlockedCheckAndOpenedCheck) {
    load("4r1k1/8/8/8/4B3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(inCheck(White), 0);
    MoveEntry away{buildMove(square("e4"), square("d5"), Bishop), 0};
    makeMove(1, away, White);
    EXPECT_EQ(inCheck(White), Rook);
    unmakeMove(away, White);
    EXPECT_EQ(inCheck(White), 0);
}

TEST_F(MovesTest, LonePawnAttacksOnlyDiagonallyForward) {
    load("4k3/8/8/4P3/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(attackedBy(19, White), Pawn);   // d6
    EXPECT_EQ(attackedBy(21, White), Pawn);   // f6
    EXPECT_EQ(attackedBy(27, White), 0);      // d5
    EXPECT_EQ(attackedBy(20, White), 0);      // e6
    load("4k3/8/8/8/4p3/8/8/4K3 b - - 0 1");
    EXPECT_EQ(attackedBy(square("d3"), Black), Pawn);
    EXPECT_EQ(attackedBy(square("f3"), Black), Pawn);
    EXPECT_EQ(attackedBy(square("e3"), Black), 0);
    EXPECT_EQ(attackedBy(square("d5"), Black), 0);
}

}  // namespace
