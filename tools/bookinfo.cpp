// bookinfo: checks a book.bin (record count, key order, counts) and lists
// the book moves of a position with the weights the engine would use.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "book/bookdir.h"
#include "tools/tool.h"

namespace {

struct BookSummary {
    int32_t whiteRecords = 0, blackRecords = 0, otherSide = 0, reservedSet = 0;
    // Both are seeded from the first record, so they stay 0 for an empty book.
    uint32_t minCount = 0, maxCount = 0;
    uint64_t totalCount = 0;
    // Counted apart from the buckets; the two together add up to the number of records.
    int32_t belowSix = 0;
    int32_t buckets[4] = {0, 0, 0, 0};  // counts 6-9, 10-99, 100-999, 1000 and more
    int32_t firstFault = -1;            // first record that breaks the key order
    const char* fault = "";
};

// Gives -1 when the file can't be opened or measured.
long fileSize(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) return -1;
    long size = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    fclose(file);
    return size;
}

// Keeps the closing slash, so a file name can be appended directly: "books/book.bin" gives
// "books/", and a bare name gives an empty string.
std::string directoryOf(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? std::string(path, (size_t)(slash - path + 1)) : std::string();
}

// Loads the keys from the bookc.bin beside the book when there is one.
// Returns 1 when loaded, 0 when there is none (generated keys stay), -1 on
// a key file that is too short to use.
int loadKeysBeside(const char* bookName, std::string& keyPath) {
    std::string directory = directoryOf(bookName);
    keyPath = directory + "bookc.bin";
    long size = fileSize(keyPath.c_str());
    // A key file that can't be opened counts as absent, not as an error.
    if (size < 0) return 0;
    // The length test protects the strcpy below, which writes into a fixed array; >= leaves room
    // for the ending zero.
    if (size < keyFileSize || directory.size() >= sizeof bookDirectory) return -1;
    strcpy(bookDirectory, directory.empty() ? "." : directory.c_str());
    return loadKeyFile(bookPath("bookc.bin"));
}

BookSummary summarize() {
    BookSummary s;
    for (int32_t i = 0; i < openingBook.recordCount; i++) {
        const BookPos& r = openingBook.records[i];
        // Only the first fault is kept, since both tests stop once firstFault is set. The comma
        // joins the two assignments under one condition.
        if (s.firstFault < 0 && r.key == 0) s.firstFault = i, s.fault = "key 0";
        // Keys must rise strictly, so an equal neighbour is a fault too and is named separately.
        if (s.firstFault < 0 && i > 0 && r.key <= openingBook.records[i - 1].key)
            s.firstFault = i, s.fault = r.key == openingBook.records[i - 1].key ? "repeated key" : "key out of order";
        if (r.side == White) s.whiteRecords++;
        else if (r.side == Black) s.blackRecords++;
        else s.otherSide++;
        if (r.reserved) s.reservedSet++;
        if (i == 0 || r.count < s.minCount) s.minCount = r.count;
        if (i == 0 || r.count > s.maxCount) s.maxCount = r.count;
        s.totalCount += r.count;
        // A count of 250, for example, lands in bucket 2, the range 100-999.
        if (r.count < 6) s.belowSix++;
        else s.buckets[r.count < 10 ? 0 : r.count < 100 ? 1 : r.count < 1000 ? 2 : 3]++;
    }
    return s;
}

void printSummary(const char* bookName, long size, const BookSummary& s) {
    printf("book: %s\n", bookName);
    printf("records: %d", (int)openingBook.recordCount);
    // The size may be -1 here, and the test for a positive size keeps that out of the remainder.
    if (size > 0 && size % bookRecordSize) printf(" (%ld trailing bytes ignored)", size % bookRecordSize);
    printf("\n");
    if (s.firstFault < 0)
        printf("order: ascending unsigned keys, unique and nonzero: yes\n");
    else
        printf("order: ascending unsigned keys, unique and nonzero: no (record %d: %s)\n", (int)s.firstFault, s.fault);
    printf("sides: %d White, %d Black", (int)s.whiteRecords, (int)s.blackRecords);
    if (s.otherSide) printf(", %d with another value", (int)s.otherSide);
    printf("\n");
    if (s.reservedSet) printf("reserved field set: %d records\n", (int)s.reservedSet);
    printf("counts: min %u, max %u, total %" PRIu64 "\n", s.minCount, s.maxCount, s.totalCount);
    printf("count ranges: 6-9: %d, 10-99: %d, 100-999: %d, 1000+: %d", (int)s.buckets[0], (int)s.buckets[1],
           (int)s.buckets[2], (int)s.buckets[3]);
    if (s.belowSix) printf(", below 6: %d", (int)s.belowSix);
    printf("\n");
}

// The book moves of the side to move, most frequent first, with the counts
// and the truncated percentages the engine's choice is weighted by.
void printBookMoves() {
    int side = sideToMove;
    MoveList list;
    // Reset once for both generators, which fill the same list.
    list.count = list.cursor = 0;
    generateCaptures(1, side, list);
    generateQuietMoves(side, list);
    MoveEntry found[moveListSize];
    int n = 0;
    int64_t sum = 0;
    for (int i = 0; i < list.count; i++) {
        MoveEntry entry = list.entries[i];
        makeMove(1, entry, side);
        // The book is keyed by the position after a move, so the lookup must come before the move
        // is taken back. The generated moves may leave their own king in check, and such moves get
        // no record.
        const BookPos* record = inCheck(side) ? nullptr : findBookPos(position.hashKey);
        unmakeMove(entry, side);
        // The record must carry the side that made the move. Zero counts are left out, so the sum
        // is positive whenever a move is printed, and larger counts than INT32_MAX would not fit
        // the score.
        if (!record || record->side != side || record->count == 0 || record->count > INT32_MAX) continue;
        entry.score = (int32_t)record->count;
        // Insertion sort, highest count first; equal counts keep the order in which they were
        // generated.
        int j = n++;
        for (; j > 0 && found[j - 1].score < entry.score; j--) found[j] = found[j - 1];
        found[j] = entry;
        sum += entry.score;
    }
    printf("book moves for %s: %d\n", side == White ? "White" : "Black", n);
    for (int i = 0; i < n; i++) {
        char text[6];
        moveText(found[i].move, text, true);
        // Widened before the multiplication, as a count above about 21 million times 100 overflows
        // 32 bits. Counts of 2 and 1 print as 66% and 33%, so the column may add up to less than
        // 100.
        printf("  %-5s %10d  %3d%%\n", text, (int)found[i].score, (int)((int64_t)found[i].score * 100 / sum));
    }
}

}  // namespace

// Returns 2 for bad arguments or a bad FEN, 1 for an unusable key file, a book that won't load or
// a fault in the key order, and 0 otherwise.
int toolBookinfo(int argc, char** argv) {
    if (argc < 1) {
        fprintf(stderr, "usage: orvek-tool bookinfo BOOK [FEN]\n");
        return 2;
    }
    const char* bookName = argv[0];
    std::string fen;  // the FEN may come as one argument or as its six fields
    for (int i = 1; i < argc; i++) fen += std::string(i > 1 ? " " : "") + argv[i];
    // Points into fen, which must stay unchanged from here on; null selects the start position.
    const char* fenText = fen.empty() ? nullptr : fen.c_str();
    // A first setup, so that a bad FEN is refused before any book file is opened.
    if (!toolSetup(fenText)) return 2;

    std::string keyPath;
    int keys = loadKeysBeside(bookName, keyPath);
    if (keys < 0) {
        fprintf(stderr, "bookinfo: %s is not a usable key file (needs %d bytes)\n", keyPath.c_str(), keyFileSize);
        return 1;
    }
    // Loading a key file changes the numbers that position keys are made of. Without this second
    // setup the key would still come from the generated ones, and the lookups in printBookMoves
    // would miss.
    toolSetup(fenText);  // the position's key with the keys in use

    long size = fileSize(bookName);
    if (!loadBookFile(bookName)) return 1;
    BookSummary summary = summarize();
    printSummary(bookName, size, summary);
    if (keys)
        printf("keys: %s (beside the book)\n", keyPath.c_str());
    else
        printf("keys: generated (no bookc.bin beside the book)\n");
    printf("position: %s, %s to move\n", fenText ? fenText : "start position", sideToMove == White ? "White" : "Black");
    printBookMoves();
    // A fault in the order doesn't stop the listing; it shows in the exit status, which scripts
    // can test.
    return summary.firstFault < 0 ? 0 : 1;
}
