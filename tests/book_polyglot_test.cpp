// Polyglot books: the key by the format's own random numbers and rules, the
// moves read from real books against what Polyglot itself lists for them,
// the refusal of files that are no such book, and the move choice.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/book.h"
#include "book/polyglot.h"
#include "frontend/gameflow.h"
#include "search/stats.h"
#include "support/frontend_harness.h"
#include "support/runner.h"

namespace {

const char* const gnuchessBook = "/usr/share/games/gnuchess/book.bin";

struct KeyCase {
    const char* moves;   // from the start position, in coordinates
    const char* fen;     // the same position
    uint64_t key;
};

// The test positions and keys the format's description lists.
const KeyCase publishedKeys[] = {
    {"", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL},
    {"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},
    {"e2e4 d7d5", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL},
    {"e2e4 d7d5 e4e5", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL},
    {"e2e4 d7d5 e4e5 f7f5", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
     0x22a48b5a8e47ff78ULL},
    {"e2e4 d7d5 e4e5 f7f5 e1e2", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3",
     0x652a607ca3f242c1ULL},
    {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4",
     0x00fdd303c946bdd9ULL},
    {"a2a4 b7b5 h2h4 b5b4 c2c4", "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3",
     0x3c8123ea7b067637ULL},
    {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4",
     0x5c3f9b829b279560ULL},
};

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string bigEndian(uint64_t value, int bytes) {
    std::string text;
    for (int i = bytes - 1; i >= 0; i--) text += (char)(value >> (8 * i));
    return text;
}

std::string entryBytes(uint64_t key, uint16_t move, uint16_t weight) {
    return bigEndian(key, 8) + bigEndian(move, 2) + bigEndian(weight, 2) + bigEndian(0, 4);
}

// A move word: from and to as "e2", "e4"; promotion 0..4.
uint16_t moveWord(const char* from, const char* to, int promotion = 0) {
    return (uint16_t)((to[0] - 'a') | (to[1] - '1') << 3 | (from[0] - 'a') << 6 | (from[1] - '1') << 9 |
                      promotion << 12);
}

class PolyglotTest : public ::testing::Test {
protected:
    void SetUp() override { prepareFrontEnd(); }
    void TearDown() override {
        closePolyglotBook();
        polyglotBestMove = false;
    }
};

TEST_F(PolyglotTest, PublishedKeysFromFenAndFromPlayedMoves) {
    for (const KeyCase& c : publishedKeys) {
        SCOPED_TRACE(c.fen);
        setupFen(c.fen);
        EXPECT_EQ(polyglotKey(sideToMove), c.key);
        // The same position reached by the game's moves, as the front ends
        // reach it: the key must not depend on how we got there.
        setupFen(startFen);
        char output[1024];
        for (const std::string& move : wordsOf(c.moves)) ASSERT_TRUE(playUserMove(move.c_str(), output)) << move;
        EXPECT_EQ(polyglotKey(sideToMove), c.key);
    }
}

TEST_F(PolyglotTest, EnPassantCountsOnlyWithACapturingPawnBeside) {
    // After e2e4 nothing of Black's stands beside e4: as without the square.
    setupFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    uint64_t withSquare = polyglotKey(sideToMove);
    setupFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(withSquare, polyglotKey(sideToMove));
    // A black pawn on d4 could take: the e-file's number joins the key.
    setupFen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    uint64_t capturable = polyglotKey(sideToMove);
    setupFen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(capturable ^ polyglotKey(sideToMove), polyglotRandom[772 + 4]);
}

TEST_F(PolyglotTest, MoveWordsNameCastlingAndPromotions) {
    setupFen("r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1");
    MoveList legal;
    legal.count = 0;
    generateLegalMoves(1, White, legal);
    struct Case {
        uint16_t word;
        const char* text;
    } cases[] = {
        {moveWord("e1", "h1"), "e1g1"},   // the king takes its own rook
        {moveWord("e1", "a1"), "e1c1"},
        {moveWord("b7", "a8", 4), "b7a8q"},
        {moveWord("b7", "b8", 1), "b7b8n"},
        {moveWord("e1", "f1"), "e1f1"},
    };
    for (const Case& c : cases) {
        Move m = polyglotMoveIn(c.word, legal);
        ASSERT_NE(m, 0u) << c.text;
        char text[8];
        moveText(m, text, true);
        EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(polyglotMoveIn(moveWord("e1", "e3"), legal), 0u);   // not legal here
    EXPECT_EQ(polyglotMoveText(moveWord("e1", "h1")), "e1h1");
    EXPECT_EQ(polyglotMoveText(moveWord("b7", "a8", 4)), "b7a8q");
}

TEST_F(PolyglotTest, FilesThatAreNoBookAreRefusedAndTheBookStays) {
    ScratchDir dir;
    uint64_t start = 0x463b96181691fc9cULL;
    std::string good = entryBytes(start, moveWord("e2", "e4"), 10) + entryBytes(start + 1, moveWord("d2", "d4"), 5);
    writeFile(dir.file("good.bin"), good);
    writeFile(dir.file("truncated.bin"), good.substr(0, 24));
    writeFile(dir.file("unsorted.bin"), entryBytes(start + 1, 1, 1) + entryBytes(start, 1, 1));
    writeFile(dir.file("empty.bin"), "");
    std::string error;
    ASSERT_TRUE(loadPolyglotBook(dir.file("good.bin").c_str(), error)) << error;
    struct Case {
        std::string file;
        const char* reason;
    } cases[] = {
        {"truncated.bin", "its size, 24 bytes, is not a multiple of 16"},
        {"unsorted.bin", "its keys are not in ascending order (entry 2 of 2)"},
        {"empty.bin", "holds no book entry"},
        {"missing.bin", "cannot open"},
        {"", "cannot read"},   // a directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_FALSE(loadPolyglotBook(dir.file(c.file).c_str(), error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(polyglotBookPath(), dir.file("good.bin"));
        EXPECT_EQ(polyglotEntryCount(), 2);
    }
}

TEST_F(PolyglotTest, ChoiceByWeightOrTheHeaviest) {
    ScratchDir dir;
    uint64_t start = 0x463b96181691fc9cULL;
    // A word that is no legal move (a key shared with another position)
    // is no candidate.
    writeFile(dir.file("book.bin"), entryBytes(start, moveWord("d2", "d4"), 1) +
                                        entryBytes(start, moveWord("e2", "e4"), 3) +
                                        entryBytes(start, moveWord("e2", "e5"), 50));
    std::string error;
    ASSERT_TRUE(loadPolyglotBook(dir.file("book.bin").c_str(), error)) << error;
    setupFen(startFen);
    std::map<std::string, int> drawn;
    for (int i = 0; i < 400; i++) {
        position.bookMissCount = 0;
        MoveList legal;
        legal.count = 0;
        generateLegalMoves(1, White, legal);
        MoveEntry chosen;
        ASSERT_TRUE(probeBook(White, legal, chosen));
        char text[8];
        moveText(chosen.move, text, true);
        drawn[text]++;
    }
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_GT(drawn["e2e4"], 2 * drawn["d2d4"]);
    EXPECT_GT(drawn["d2d4"], 0);
    EXPECT_STREQ(bookListText(), "Book - e2e4: 75%, d2d4: 25%");

    polyglotBestMove = true;
    for (int i = 0; i < 20; i++) {
        MoveList legal;
        legal.count = 0;
        generateLegalMoves(1, White, legal);
        MoveEntry chosen;
        ASSERT_TRUE(probeBook(White, legal, chosen));
        char text[8];
        moveText(chosen.move, text, true);
        EXPECT_STREQ(text, "e2e4");
    }
}

// ---- Against Polyglot's own listing ----

// What "polyglot dump-book" lists: the lines of the book for one colour,
// each of that colour's moves with its share ("e4{47%}").
struct ListedMove {
    std::string san;
    int percent;
};

std::string dumpBook(const std::string& book, const char* color, const ScratchDir& dir) {
    ProgramRun run;
    run.program = findProgram("polyglot");
    run.args = {"dump-book", "-bin", book, "-color", color, "-out", dir.file("dump.txt")};
    run.workDir = dir.path;
    run.timeoutMs = 300000;
    ProgramResult r = runProgram(run);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    return readFile(dir.file("dump.txt"));
}

// Walks the first maxLines lines of a listing on our board from the start
// position: visit(key, ply, side, san, percent) for each move before it is
// played (percent -1 for the other colour's moves); the board is back at the
// start after each line.
void walkListing(const std::string& dump, size_t maxLines,
                 const std::function<void(uint64_t, int, int, const std::string&, int)>& visit) {
    setupFen(startFen);
    std::istringstream in(dump);
    std::string line;
    size_t lines = 0;
    while (std::getline(in, line) && lines < maxLines) {
        size_t colon = line.find(": ");
        if (colon == std::string::npos || line.compare(0, 4, "Dump") == 0) continue;
        lines++;
        std::vector<MoveEntry> played;
        int ply = 1, side = White;
        for (const std::string& word : wordsOf(line.substr(colon + 2))) {
            // "{trans: ...}": the line goes on elsewhere; the search plies
            // bound how far our board follows a line.
            if (word[0] == '{' || ply + 2 >= maxSearchPly) break;
            if (word.back() == '.') continue;   // a move number
            size_t brace = word.find('{');
            std::string san = word.substr(0, brace);
            int percent = brace == std::string::npos ? -1 : atoi(word.c_str() + brace + 1);
            visit(polyglotKey(side, ply), ply, side, san, percent);
            MoveEntry entry;
            if (!readSanMove(san.c_str(), ply, side, &entry)) {
                ADD_FAILURE() << "not a legal move on our board: " << san << " in " << line;
                break;
            }
            makeMove(ply, entry, side);
            played.push_back(entry);
            side ^= 1;
            ply++;
        }
        while (!played.empty()) {
            side ^= 1;
            unmakeMove(played.back(), side);
            played.pop_back();
        }
    }
}

// Our reading of the positions on the first maxLines lines: the entries of
// each key, as legal moves in SAN with their share of the weights, against
// the moves and shares listed for that key anywhere in the listing.
void expectSameBookMoves(const std::string& book, const char* color, size_t maxLines) {
    ScratchDir dir;
    std::string error;
    ASSERT_TRUE(loadPolyglotBook(book.c_str(), error)) << error;
    std::string dump = dumpBook(book, color, dir);
    std::map<uint64_t, std::map<std::string, int>> listed;
    walkListing(dump, dump.size(), [&](uint64_t key, int, int, const std::string& san, int percent) {
        if (percent >= 0) listed[key][san] = percent;
    });
    ASSERT_GT(listed.size(), 20u) << dump.substr(0, 500);
    std::map<uint64_t, bool> compared;
    walkListing(dump, maxLines, [&](uint64_t key, int ply, int side, const std::string&, int percent) {
        if (percent < 0 || compared[key]) return;
        compared[key] = true;
        PolyglotEntry entries[moveListSize];
        int n = polyglotEntriesOf(key, entries, moveListSize);
        MoveList legal;
        legal.count = 0;
        generateLegalMoves(ply, side, legal);
        long total = 0;
        for (int i = 0; i < n; i++) total += entries[i].weight;
        std::map<std::string, int> ours;
        for (int i = 0; i < n; i++) {
            Move m = polyglotMoveIn(entries[i].move, legal);
            ASSERT_NE(m, 0u) << polyglotMoveText(entries[i].move);
            ours[sanText(m, ply, side)] = total ? (int)(entries[i].weight * 100 / total) : 0;
        }
        const std::map<std::string, int>& theirs = listed[key];
        ASSERT_EQ(ours.size(), theirs.size());
        for (const auto& [move, share] : theirs) {
            ASSERT_TRUE(ours.count(move)) << move;
            EXPECT_NEAR(ours[move], share, 1) << move;
        }
    });
    EXPECT_GT(compared.size(), 20u);
}

TEST_F(PolyglotTest, MovesOfDebiansGnuChessBookAsPolyglotListsThem) {
    if (findProgram("polyglot").empty() || !fileExists(gnuchessBook))
        GTEST_SKIP() << "needs polyglot and " << gnuchessBook << " (Debian packages polyglot, gnuchess-book)";
    expectSameBookMoves(gnuchessBook, "black", 400);
}

TEST_F(PolyglotTest, MovesOfABookPolyglotMadeFromTheBundledGames) {
    if (findProgram("polyglot").empty()) GTEST_SKIP() << "needs polyglot (Debian package polyglot)";
    ScratchDir dir;
    // The bundled game text ("[" then SAN moves) as PGN for make-book.
    ProgramRun unpack;
    unpack.program = findProgram("gzip");
    unpack.args = {"-dc", std::string(ORVEK_SOURCE_DIR) + "/book/data/games.txt.gz"};
    ProgramResult games = runProgram(unpack);
    ASSERT_EQ(games.exitCode, 0);
    std::string pgn;
    std::istringstream in(games.out);
    std::string gameText, line;
    auto endGame = [&]() {
        if (!gameText.empty()) pgn += "[Event \"?\"]\n[Result \"*\"]\n\n" + gameText + " *\n\n";
        gameText.clear();
    };
    while (std::getline(in, line)) {
        if (line == "[")
            endGame();
        else
            gameText += line + "\n";
    }
    endGame();
    writeFile(dir.file("games.pgn"), pgn);
    ProgramRun make;
    make.program = findProgram("polyglot");
    make.args = {"make-book", "-pgn", "games.pgn", "-bin", "games.bin", "-max-ply", "24", "-min-game", "3"};
    make.workDir = dir.path;
    make.timeoutMs = 300000;
    ProgramResult made = runProgram(make);
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    expectSameBookMoves(dir.file("games.bin"), "white", 100000);
}

}  // namespace
