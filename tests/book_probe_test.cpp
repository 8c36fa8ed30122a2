// The opening book in memory: loading book.bin (also broken ones), the
// binary search by unsigned key, and the weighted random choice of a move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/tables.h"
#include "book/book.h"
#include "book/bookdir.h"
#include "search/stats.h"
#include "support/frontend_harness.h"
#include "support/runner.h"

namespace {

// Draw number 52 of a fresh generator is the first whose percentage is 99.
const int drawsBefore99 = 52;

// The records follow one another with no header or separator, so an empty list gives an empty
// string. The caller chooses the order, which the loaded book inherits.
std::string encode(const std::vector<BookPos>& records) {
    std::string bytes;
    unsigned char record[bookRecordSize];
    for (const BookPos& r : records) {
        encodeBookPos(r, record);
        // The explicit length keeps zero bytes, at which a plain C string append would stop.
        bytes.append((const char*)record, sizeof record);
    }
    return bytes;
}

// Sorts a copy by key, because the binary search in the loaded book needs rising keys; tests may
// list their records in any order. `tail` goes raw behind the last record.
void writeBookFile(const std::vector<BookPos>& records, const std::string& tail = "") {
    std::vector<BookPos> sorted = records;
    std::sort(sorted.begin(), sorted.end(), [](const BookPos& a, const BookPos& b) { return a.key < b.key; });
    remove("book.bin");
    writeFile("book.bin", encode(sorted) + tail);
}

// The legal moves of `side`, in generator order, as the root search has them.
MoveList rootMoves(int side) {
    MoveList list;
    list.count = list.cursor = 0;
    generateCaptures(1, side, list);
    generateQuietMoves(side, list);
    int legal = 0;
    for (int i = 0; i < list.count; i++) {
        // The generators also give moves that leave the own king in check, so each move is played,
        // tested and taken back before the next one is tried.
        makeMove(1, list.entries[i], side);
        bool ok = !inCheck(side);
        unmakeMove(list.entries[i], side);
        // Packs the legal moves in place. `legal` never passes `i`, so no unread entry is
        // overwritten and the order stays the same.
        if (ok) list.entries[legal++] = list.entries[i];
    }
    list.count = legal;
    return list;
}

Move moveOf(const char* coordinates, int side) {
    MoveEntry entry;
    // The reader works on the current position, so a test with its own board must set it up first.
    // This is EXPECT because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(readSanMove(coordinates, 1, side, &entry)) << coordinates;
    return entry.move;
}

// A book record for the position after `coordinates` from the current one.
BookPos recordAfter(const char* coordinates, int side, uint32_t count) {
    MoveEntry entry = {moveOf(coordinates, side), 0};
    makeMove(1, entry, side);
    // The key must be read between make and unmake, while the move stands on the board. The side
    // stored is the one that made the move, not the one to reply.
    BookPos record = {position.hashKey, (uint16_t)side, 0, count};
    unmakeMove(entry, side);
    return record;
}

std::string text(Move m) {
    char buffer[6];
    moveText(m, buffer, false);
    return buffer;
}

// The book, the position and the generator state are globals shared by all these tests. A test
// loads a book first and probes it afterwards; SetUp and TearDown keep one test's state from
// reaching the next.
class BookProbe : public ::testing::Test {
protected:
    void SetUp() override {
        prepareFrontEnd();
        // From state 1 the first draw is 41, and 41 * 100 / 32768 = 0, so the first probe of a
        // test draws 0%.
        bookRandomState = 1;
    }
    void TearDown() override {
        remove("book.bin");
        bookLoaded = false;  // no book for the next test
    }
    bool probe(int side = White) {
        // Builds a new move list for each probe and drops it. Tests that look at the scores or the
        // order of the list call probeBook themselves.
        MoveList list = rootMoves(side);
        return probeBook(side, list, bookMove);
    }
    void loadRecords(const std::vector<BookPos>& records) {
        writeBookFile(records);
        ASSERT_TRUE(loadBook());
    }
    MoveEntry bookMove{};   // the move the last probe chose
    void drawUntil99() {
        // Restarting makes the count hold whatever was drawn before. The loop uses up draws 0 to
        // 51, which leaves number 52 for the next probe.
        bookRandomState = 1;
        for (int i = 0; i < drawsBefore99; i++) bookRandom();
    }
};

TEST_F(BookProbe, GeneratorIsUnseededAndFixed) {
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int r : expected) EXPECT_EQ(bookRandom(), r);
    drawUntil99();
    // A percentage of 99 takes a draw of at least 32441, since 32440 * 100 / 32768 still rounds
    // down to 98.
    EXPECT_EQ(bookRandom() * 100 / 32768, 99);
}

TEST_F(BookProbe, FindsKeysComparedAsUnsigned) {
    // The last key belongs second in sorted order. Compared as signed numbers, the keys from
    // 0x8000000000000000 up would be negative and sort before 1. The counts all differ, so a hit
    // on the wrong record shows.
    std::vector<BookPos> records = {{1, 1, 0, 6},
                                    {0x7FFFFFFFFFFFFFFFull, 0, 0, 7},
                                    {0x8000000000000000ull, 1, 0, 8},
                                    {0xFFFFFFFFFFFFFFFFull, 0, 0, 9},
                                    {0x123456789ABCDEFull, 1, 0, 10}};
    loadRecords(records);
    for (const BookPos& r : records) {
        const BookPos* found = findBookPos(r.key);
        ASSERT_NE(found, nullptr) << std::hex << r.key;
        EXPECT_EQ(found->count, r.count);
        EXPECT_EQ(found->side, r.side);
    }
    // Both absent keys lie between two stored ones, so the search has to close in and give up
    // rather than run off an end.
    EXPECT_EQ(findBookPos(2), nullptr);
    EXPECT_EQ(findBookPos(0x8000000000000001ull), nullptr);
}

TEST_F(BookProbe, SingleBookMoveIsAlwaysChosen) {
    loadRecords({recordAfter("d2d4", White, 9)});
    for (int i = 0; i < 5; i++) {
        ASSERT_TRUE(probe());
        EXPECT_EQ(text(bookMove.move), "d2d4");
        EXPECT_EQ(bookMove.score, 100);
    }
    // The highest percentage still falls inside a share of 100, so a single candidate cannot be
    // missed.
    drawUntil99();
    ASSERT_TRUE(probe());
    EXPECT_EQ(text(bookMove.move), "d2d4");
    EXPECT_STREQ(bookListText(), "Book - d2d4: 100%");
    EXPECT_EQ(position.bookMissCount, 0);
}

TEST_F(BookProbe, EqualCountsSplitEvenlyAndDrawZeroTakesTheFirst) {
    loadRecords({recordAfter("e2e4", White, 1), recordAfter("d2d4", White, 1)});
    MoveList list = rootMoves(White);
    ASSERT_TRUE(probeBook(White, list, bookMove));  // the first draw is 0%
    EXPECT_EQ(bookCandidateCount, 2);
    EXPECT_EQ(bookCandidates[0].percent, 50);
    EXPECT_EQ(bookCandidates[1].percent, 50);
    EXPECT_EQ(bookMove.move, bookCandidates[0].move);
    // The chosen move carries its percentage, 1 * 100 / 2 = 50, and not its count.
    EXPECT_EQ(bookMove.score, 50);
    // Equal percentages keep the order of the move list.
    int first = -1, second = -1;
    for (int i = 0; i < list.count; i++) {
        if (list.entries[i].move == bookCandidates[0].move) first = i;
        if (list.entries[i].move == bookCandidates[1].move) second = i;
    }
    EXPECT_LT(first, second);
    std::string log = currentLog();
    EXPECT_NE(log.find("randPercent = 0\n"), std::string::npos) << log;
    // The spelling is that of the logged text and has to match it.
    EXPECT_NE(log.find("Choosen: 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("In book..."), std::string::npos) << log;
}

TEST_F(BookProbe, WeightsGoIntoTheScoreSlots) {
    loadRecords({recordAfter("e2e4", White, 30), recordAfter("g1f3", White, 12)});
    MoveList list = rootMoves(White);
    ASSERT_TRUE(probeBook(White, list, bookMove));
    // The list receives the raw counts, and 0 for moves without a record; percentages appear only
    // in the candidates.
    for (int i = 0; i < list.count; i++) {
        std::string move = text(list.entries[i].move);
        int expected = move == "e2e4" ? 30 : move == "g1f3" ? 12 : 0;
        EXPECT_EQ(list.entries[i].score, expected) << move;
    }
    // Shares round down: 30 * 100 / 42 gives 71 and 12 * 100 / 42 gives 28, which add up to 99.
    EXPECT_STREQ(bookListText(), "Book - e2e4: 71%, g1f3: 28%");
}

// The exchange sort is not stable: of two equal percentages the later one in
// the move list can come first, and the draw picks by that order.
TEST_F(BookProbe, CandidatesFollowTheExchangeSort) {
    MoveList list = rootMoves(White);
    ASSERT_GE(list.count, 4);
    // The sum is 80, so the shares are 12, 25, 25 and 37 after rounding down.
    const int counts[4] = {10, 20, 20, 30};
    std::vector<BookPos> records;
    std::string names[4];
    for (int i = 0; i < 4; i++) {
        names[i] = text(list.entries[i].move);
        records.push_back(recordAfter(names[i].c_str(), White, counts[i]));
    }
    loadRecords(records);
    ASSERT_TRUE(probe());
    // Sorting into falling order first swaps names[1] to the front; then names[3] takes that place
    // and sends it to the back, behind names[2].
    std::string expected = "Book - " + names[3] + ": 37%, " + names[2] + ": 25%, " + names[1] + ": 25%, " +
                           names[0] + ": 12%";
    EXPECT_EQ(bookListText(), expected);
}

TEST_F(BookProbe, ThreeMissesSwitchTheBookOffUntilNewGame) {
    const char* moves[7] = {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3"};
    std::vector<BookPos> records;
    for (const char* m : moves) records.push_back(recordAfter(m, White, 5));
    loadRecords(records);
    for (int miss = 1; miss <= 3; miss++) {
        // Every probe that finds candidates uses up a draw, so each round has to wind the
        // generator to 99 again.
        drawUntil99();
        EXPECT_FALSE(probe());  // 7 x 14% = 98% never reaches 99
        EXPECT_EQ(bookCandidateCount, 7);
        EXPECT_EQ(bookCandidates[6].percent, 14);
        EXPECT_EQ(position.bookMissCount, miss);
    }
    bookRandomState = 1;  // a draw of 0 would now find a move, but no probe is made
    EXPECT_FALSE(probe());
    // An unchanged state shows that the probe gave up before drawing.
    EXPECT_EQ(bookRandomState, 1u);
    // After the reset the generator is still at state 1, so the next probe draws 0% and hits the
    // first candidate.
    resetPosition();
    setupPosition();
    EXPECT_TRUE(probe());
}

TEST_F(BookProbe, RecordsOfTheOtherSideAreIgnored) {
    BookPos record = recordAfter("e2e4", White, 50);
    // The key still matches the position after e2e4; only the side differs, so a matching key
    // alone must not be enough.
    record.side = Black;
    loadRecords({record});
    EXPECT_FALSE(probe());
    EXPECT_EQ(position.bookMissCount, 0);  // nothing found is not a miss
    EXPECT_EQ(bookRandomState, 1u);
}

TEST_F(BookProbe, BlackMovesFromTheBookToo) {
    // The board comes first, because recordAfter plays its moves on the current position.
    setupFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    loadRecords({recordAfter("c7c5", Black, 8), recordAfter("e7e5", Black, 8)});
    ASSERT_TRUE(probe(Black));
    std::string chosen = text(bookMove.move);
    // Both replies have equal shares, so the choice depends on the generator's move order, which
    // this test leaves open.
    EXPECT_TRUE(chosen == "c7c5" || chosen == "e7e5") << chosen;
}

TEST_F(BookProbe, EmptyBookLoadsAndNeverAnswers) {
    // A file of zero bytes counts as a loaded book, unlike a missing file.
    writeBookFile({});
    EXPECT_TRUE(loadBook());
    EXPECT_TRUE(bookLoaded);
    EXPECT_EQ(openingBook.recordCount, 0);
    EXPECT_FALSE(probe());
}

TEST_F(BookProbe, TrailingPartialRecordIsIgnored) {
    BookPos record = recordAfter("e2e4", White, 6);
    // The record count rounds down to whole records, so the seven extra bytes add none.
    writeBookFile({record}, std::string(7, '\xFF'));
    ASSERT_TRUE(loadBook());
    EXPECT_EQ(openingBook.recordCount, 1);
    ASSERT_TRUE(probe());
    EXPECT_EQ(text(bookMove.move), "e2e4");
}

TEST_F(BookProbe, LargeBookIsReadWhole) {
    // More records than one read chunk holds.
    std::vector<BookPos> records;
    // These keys are filler: the test counts on no legal move leading to one of them, which leaves
    // c2c4 as the sole candidate.
    for (uint64_t i = 1; i <= 10000; i++) records.push_back({i, 1, 0, 6});
    records.push_back(recordAfter("c2c4", White, 6));
    loadRecords(records);
    EXPECT_EQ(openingBook.recordCount, 10001);
    ASSERT_TRUE(probe());
    EXPECT_EQ(text(bookMove.move), "c2c4");
}

TEST_F(BookProbe, MissingOrUnreadableBookLeavesNoBook) {
    remove("book.bin");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadBook());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not open book file.\n");
    EXPECT_FALSE(bookLoaded);

    // A directory opens, but cannot be read.
    ASSERT_EQ(mkdir("book.bin", 0700), 0);
    // Reading the captured text ended the first capture, so the second message needs a new one.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadBook());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not read book file.\n");
    rmdir("book.bin");
    EXPECT_FALSE(bookLoaded);
    EXPECT_EQ(openingBook.recordCount, 0);
    EXPECT_FALSE(probe());
}

TEST_F(BookProbe, BookPathFollowsTheBookDirectory) {
    ScratchDir home;
    writeFile(home.file("book.bin"), encode({recordAfter("b1c3", White, 6)}));
    snprintf(bookDirectory, sizeof bookDirectory, "%s", home.path.c_str());
    bool loaded = loadBook();
    // Cleared before the ASSERT, which may leave the test at once; otherwise later tests would
    // look for their book in this scratch directory.
    bookDirectory[0] = 0;
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(probe());
    EXPECT_EQ(text(bookMove.move), "b1c3");
}

}  // namespace
