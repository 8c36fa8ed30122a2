// Book creation: counting the positions of a game file, the six-occurrence
// threshold, refused moves with their line numbers, long games, and the
// files written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "board/keys.h"
#include "board/makemove.h"
#include "board/position.h"
#include "board/tables.h"
#include "book/book.h"
#include "support/frontend_harness.h"
#include "support/runner.h"

namespace {

struct Creation {
    std::string out, err;
};

std::string repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; i++) all += text;
    return all;
}

std::vector<BookPos> readBook() {
    std::string bytes = readFile("book.bin");
    std::vector<BookPos> records;
    for (size_t at = 0; at + bookRecordSize <= bytes.size(); at += bookRecordSize)
        records.push_back(decodeBookPos((const unsigned char*)bytes.data() + at));
    return records;
}

// Keys of the positions after each move of a line of SAN moves played from
// the current position, White first; the board is left as it was.
std::vector<uint64_t> keysAlong(const std::vector<const char*>& moves) {
    std::vector<uint64_t> keys;
    std::vector<MoveEntry> played;
    int side = White;
    for (const char* m : moves) {
        MoveEntry entry;
        EXPECT_TRUE(readSanMove(m, (int)played.size(), side, &entry)) << m;
        makeMove((int)played.size(), entry, side);
        played.push_back(entry);
        keys.push_back(position.hashKey);
        side ^= 1;
    }
    while (!played.empty()) {
        side ^= 1;
        unmakeMove(played.back(), side);
        played.pop_back();
    }
    return keys;
}

const BookPos* recordWithKey(const std::vector<BookPos>& records, uint64_t key) {
    for (const BookPos& r : records)
        if (r.key == key) return &r;
    return nullptr;
}

class BookCreation : public ::testing::Test {
protected:
    void SetUp() override {
        prepareFrontEnd();
        remove("book.bin");
        remove("bookc.bin");
    }
    void TearDown() override { bookLoaded = false; }

    Creation create(const std::string& games, const char* name = "games.txt") {
        writeFile(name, games);
        Creation c;
        testing::internal::CaptureStderr();
        c.out = captureStdout([&] { createBook(name); });
        c.err = testing::internal::GetCapturedStderr();
        return c;
    }
};

TEST_F(BookCreation, SixRepetitionsMakeRecordsOfCountSix) {
    std::vector<uint64_t> keys = keysAlong({"e4", "e5", "Nf3", "Nc6"});
    Creation c = create(repeat("[\n1. e4 e5 2. Nf3 Nc6 *\n", 6));
    EXPECT_EQ(c.out, "Allocating memory...\n......");
    EXPECT_EQ(c.err, "");
    std::vector<BookPos> records = readBook();
    ASSERT_EQ(records.size(), 4u);
    for (size_t i = 0; i < keys.size(); i++) {
        const BookPos* r = recordWithKey(records, keys[i]);
        ASSERT_NE(r, nullptr) << "position after move " << i + 1;
        EXPECT_EQ(r->count, 6u);
        EXPECT_EQ(r->side, i % 2 == 0 ? White : Black);
        EXPECT_EQ(r->reserved, 0);
    }
    for (size_t i = 1; i < records.size(); i++) EXPECT_LT(records[i - 1].key, records[i].key);
    EXPECT_EQ(readFile("book.bin").size(), 4u * bookRecordSize);
}

TEST_F(BookCreation, FiveRepetitionsMakeAnEmptyBook) {
    Creation c = create(repeat("[ e4 e5 Nf3 Nc6\n", 5));
    EXPECT_EQ(c.err, "");
    ASSERT_TRUE(fileExists("book.bin"));
    EXPECT_EQ(readFile("book.bin").size(), 0u);
}

TEST_F(BookCreation, SavesTheKeysInUse) {
    create("[ e4\n");
    std::string keys = readFile("bookc.bin");
    ASSERT_EQ(keys.size(), (size_t)keyFileSize);
    // Black king on h1, the last key of the file.
    uint64_t last = 0;
    for (int i = 7; i >= 0; i--) last = (last << 8) | (unsigned char)keys[keyFileSize - 8 + i];
    EXPECT_EQ(last, zobristKeys.key[Black][King - 1][63]);
}

TEST_F(BookCreation, TwoMoveOrdersAddToOneRecord) {
    uint64_t key = keysAlong({"Nf3", "Nf6", "g3"}).back();
    create(repeat("[ Nf3 Nf6 g3\n[ g3 Nf6 Nf3\n", 3));
    std::vector<BookPos> records = readBook();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].key, key);
    EXPECT_EQ(records[0].count, 6u);
    EXPECT_EQ(records[0].side, White);
}

// The rest of a game after a refused move is skipped: the second bad move
// of that game is never read, the next game is.
TEST_F(BookCreation, RefusedMoveReportsItsLineAndSkipsTheGame) {
    Creation c = create(
        "[\n"                      // 1
        "e4 e5\n"                  // 2
        "Nf3 Nc6\n"                // 3
        "Bb5 {a comment\n"         // 4
        "over two lines} a6\n"     // 5
        "Ba4\n"                    // 6
        "Nf6 Qxh7 Be7\n"           // 7
        "Kxe8 Qxh7\n"              // 8
        "[ d4 d5\n"                // 9
        "c4 Nf3xe5 e6\n");         // 10
    EXPECT_EQ(c.err, "Line: 7, Illegal move: Qxh7\nLine: 10, Illegal move: Nf3xe5\n");
    EXPECT_NE(currentLog().find("Illegal move: Qxh7\n"), std::string::npos);
}

TEST_F(BookCreation, TokensEndAtNineCharacters) {
    // "Nf3Nf6Ng1" is one token, refused; nothing longer reaches the reader.
    Creation c = create("[ Nf3Nf6Ng1Ng8\n");
    EXPECT_EQ(c.err, "Line: 1, Illegal move: Nf3Nf6Ng1\n");
}

// Only the first 59 moves of a game fit the per-ply arrays; the rest of the
// game is ignored without a message.
TEST_F(BookCreation, LongGamesAreCutAtFiftyNinePlies) {
    std::vector<uint64_t> keys = keysAlong({"Nf3", "Nf6", "Ng1", "Ng8"});
    Creation c = create(repeat("Nf3 Nf6 Ng1 Ng8 ", 20) + "\n[ e4\n");  // 80 plies, then a game
    EXPECT_EQ(c.err, "");
    std::vector<BookPos> records = readBook();
    // Plies 1..59: each of the first three positions 15 times, the fourth 14.
    const uint32_t expected[4] = {15, 15, 15, 14};
    for (int i = 0; i < 4; i++) {
        const BookPos* r = recordWithKey(records, keys[i]);
        ASSERT_NE(r, nullptr) << i;
        EXPECT_EQ(r->count, expected[i]) << i;
    }
    EXPECT_EQ(position.ply, 1);  // the last game, e4, stays on the board
}

// A file without "[" plays on the current position, White first; the
// history never passes its game capacity.
TEST_F(BookCreation, GameOnAFullHistoryStopsAtItsCapacity) {
    const char* shuffle[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    int side = White;
    const int filled = (maxGamePly - 4) / 4 * 4;  // whole shuffles: White is to move
    for (int i = 0; position.ply < filled; i++) {
        MoveEntry entry;
        ASSERT_TRUE(readSanMove(shuffle[i % 4], 1, side, &entry));
        makeMove(1, entry, side);
        side ^= 1;
    }
    Creation c = create(repeat("Nf3 Nf6 Ng1 Ng8 ", 2));
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(position.ply, maxGamePly - 1);
}

TEST_F(BookCreation, FirstBracketTakesBackTheMovesOnTheBoard) {
    MoveEntry entry;
    ASSERT_TRUE(readSanMove("e4", 1, White, &entry));
    makeMove(1, entry, White);
    ASSERT_TRUE(readSanMove("c5", 2, Black, &entry));
    makeMove(2, entry, Black);
    create("[ d4\n");
    EXPECT_EQ(position.ply, 1);
    EXPECT_EQ(position.board[52], Pawn);    // e2
    EXPECT_EQ(position.board[10], -Pawn);   // c7
    EXPECT_EQ(position.board[35], Pawn);    // d4
}

// The first side to reach a placement owns its slot; the same placement
// reached by the other side is not counted.
TEST_F(BookCreation, SamePlacementForTheOtherSideIsDropped) {
    setupFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    std::vector<uint64_t> first = keysAlong({"Ke2", "Kd8", "Ke1", "Ke8"});
    std::vector<uint64_t> second = keysAlong({"Kd2", "Kd8", "Ke2", "Ke8"});
    ASSERT_EQ(second[2], first[1]);  // K e2 / K d8, by White in the second game
    create(repeat("[ Ke2 Kd8 Ke1 Ke8\n[ Kd2 Kd8 Ke2 Ke8\n", 6));
    std::vector<BookPos> records = readBook();
    EXPECT_EQ(records.size(), 6u);
    const BookPos* shared = recordWithKey(records, first[1]);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->side, Black);
    EXPECT_EQ(shared->count, 6u);
}

TEST_F(BookCreation, FileWithoutBracketStartsWithWhiteOnTheCurrentPosition) {
    setupFen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    std::vector<uint64_t> keys = keysAlong({"Ke2", "Ke7", "Ke1", "Ke8"});
    Creation c = create(repeat("Ke2 Ke7 Ke1 Ke8 ", 6));
    EXPECT_EQ(c.err, "");
    std::vector<BookPos> records = readBook();
    ASSERT_EQ(records.size(), 4u);
    for (uint64_t key : keys) {
        const BookPos* r = recordWithKey(records, key);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->count, 6u);
    }
    EXPECT_EQ(position.ply, 24);  // the game stays on the board
    EXPECT_EQ(sideToMove, Black);
}

TEST_F(BookCreation, CrlfLinesGiveTheSameBook) {
    create(repeat("[\n1.e4 e5 2.Nf3 Nc6 3.Bb5\n", 6));
    std::string lf = readFile("book.bin");
    Creation c = create(repeat("[\r\n1.e4 e5 2.Nf3 Nc6 3.Bb5\r\n", 6));
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(readFile("book.bin"), lf);
    EXPECT_EQ(lf.size(), 5u * bookRecordSize);
}

TEST_F(BookCreation, EngineGoesOnWithTheNewBook) {
    create(repeat("[ c4 e5\n", 6));
    resetPosition();
    setupPosition();
    ASSERT_TRUE(bookLoaded);
    MoveEntry c4;
    ASSERT_TRUE(readSanMove("c4", 1, White, &c4));
    MoveList list;
    list.count = list.cursor = 0;
    list.entries[list.count++] = c4;
    ASSERT_TRUE(readSanMove("e4", 1, White, &list.entries[list.count++]));
    MoveEntry chosen;
    ASSERT_TRUE(probeBook(White, list, chosen));
    EXPECT_EQ(bookCandidateCount, 1);
    EXPECT_EQ(bookCandidates[0].move, c4.move);
}

TEST_F(BookCreation, MissingSourceWritesKeysButNoBook) {
    writeFile("book.bin", "old book");
    testing::internal::CaptureStderr();
    std::string out = captureStdout([] { createBook("nosuch.txt"); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot open book source: nosuch.txt\n");
    EXPECT_EQ(out, "Allocating memory...\n");
    EXPECT_EQ(readFile("bookc.bin").size(), (size_t)keyFileSize);
    EXPECT_EQ(readFile("book.bin"), "old book");
}

TEST_F(BookCreation, UncreatableBookFileIsReported) {
    ASSERT_EQ(mkdir("book.bin", 0700), 0);
    Creation c = create(repeat("[ e4\n", 6));
    rmdir("book.bin");
    EXPECT_EQ(c.err, "Could not create book file.\n");
}

// Only meaningful without the address sanitizer, which reserves far more
// address space than any limit leaves.
TEST_F(BookCreation, TableThatCannotBeAllocatedIsReported) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not apply under the address sanitizer";
#endif
    writeFile("games.txt", repeat("[ e4\n", 6));
    FILE* statm = fopen("/proc/self/statm", "r");
    ASSERT_NE(statm, nullptr);
    unsigned long pages = 0;
    ASSERT_EQ(fscanf(statm, "%lu", &pages), 1);
    fclose(statm);
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + (16u << 20);
    if (old.rlim_cur != RLIM_INFINITY && old.rlim_cur < tight.rlim_cur) GTEST_SKIP() << "limit already lower";
    testing::internal::CaptureStderr();
    std::string out = captureStdout([&] {
        ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
        createBook("games.txt");
        setrlimit(RLIMIT_AS, &old);
    });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Not enough memory to create a book.\n");
    EXPECT_FALSE(fileExists("book.bin"));
    EXPECT_FALSE(fileExists("bookc.bin"));
}

}  // namespace
