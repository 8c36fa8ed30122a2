// The opening book in memory and the weighted random choice of a book move.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "board/makemove.h"
#include "book/book.h"
#include "book/bookdir.h"
#include "book/polyglot.h"
#include "platform/log.h"

OpeningBook openingBook;
bool bookLoaded;
BookCandidate bookCandidates[moveListSize];
int32_t bookCandidateCount;
uint32_t bookRandomState = 1;

// Three probes that found book positions but drew no move switch the book
// off until the position record is cleared.
static const int maxBookMisses = 3;

void encodeBookPos(const BookPos& record, unsigned char* bytes) {
    for (int i = 0; i < 8; i++) bytes[i] = (unsigned char)(record.key >> (8 * i));
    bytes[8] = (unsigned char)record.side;
    bytes[9] = (unsigned char)(record.side >> 8);
    bytes[10] = (unsigned char)record.reserved;
    bytes[11] = (unsigned char)(record.reserved >> 8);
    for (int i = 0; i < 4; i++) bytes[12 + i] = (unsigned char)(record.count >> (8 * i));
}

BookPos decodeBookPos(const unsigned char* bytes) {
    BookPos record;
    record.key = 0;
    for (int i = 7; i >= 0; i--) record.key = (record.key << 8) | bytes[i];
    record.side = (uint16_t)(bytes[8] | (bytes[9] << 8));
    record.reserved = (uint16_t)(bytes[10] | (bytes[11] << 8));
    record.count = 0;
    for (int i = 3; i >= 0; i--) record.count = (record.count << 8) | bytes[12 + i];
    return record;
}

static void clearBook() {
    delete[] openingBook.records;
    openingBook.records = nullptr;
    openingBook.recordCount = 0;
    bookLoaded = false;
}

// Grows the record array to hold at least `needed` records; false when the
// memory is not there (the old array is kept).
static bool reserveRecords(BookPos*& records, int32_t& capacity, int32_t count, int64_t needed) {
    if (needed <= capacity) return true;
    int64_t grown = capacity ? 2 * (int64_t)capacity : 4096;
    while (grown < needed) grown *= 2;
    if (grown > INT32_MAX) grown = INT32_MAX;
    if (grown < needed) return false;
    BookPos* bigger = new (std::nothrow) BookPos[grown];
    if (!bigger) return false;
    if (count) memcpy(bigger, records, (size_t)count * sizeof(BookPos));
    delete[] records;
    records = bigger;
    capacity = (int32_t)grown;
    return true;
}

// The probe's binary search needs the records in ascending key order, the
// order createbook writes. A book assembled by other means may not keep it,
// and its moves would then be missed without a word: sort it in memory
// instead, and say so. Records with equal keys keep their file order.
static void putInKeyOrder(BookPos* records, int32_t count) {
    auto byKey = [](const BookPos& a, const BookPos& b) { return a.key < b.key; };
    if (std::is_sorted(records, records + count, byKey)) return;
    std::stable_sort(records, records + count, byKey);
    fprintf(stderr, "Book file not in key order: sorted in memory.\n");
}

// Reads the file in chunks rather than trusting a size query, so that a
// directory, a pipe or a file that shrinks while it is read cannot make us
// read past what we hold.
bool loadBookFile(const char* path) {
    clearBook();
    FILE* file = fopen(path, "rb");
    if (!file) {
        fprintf(stderr, "Could not open book file.\n");
        return false;
    }
    const int chunkRecords = 4096;
    static unsigned char chunk[chunkRecords * bookRecordSize];
    BookPos* records = nullptr;
    int32_t capacity = 0, count = 0;
    size_t pending = 0;  // bytes of an incomplete record at the start of chunk
    bool failed = false;
    for (;;) {
        size_t got = fread(chunk + pending, 1, sizeof chunk - pending, file);
        size_t available = pending + got;
        size_t whole = available / bookRecordSize;
        if (whole && !reserveRecords(records, capacity, count, (int64_t)count + (int64_t)whole)) {
            fprintf(stderr, "Not enough memory for the book file.\n");
            failed = true;
            break;
        }
        for (size_t i = 0; i < whole; i++)
            records[count++] = decodeBookPos(chunk + i * bookRecordSize);
        pending = available - whole * bookRecordSize;
        memmove(chunk, chunk + whole * bookRecordSize, pending);
        if (got == 0 || ferror(file) || feof(file)) break;
    }
    if (!failed && ferror(file)) {
        fprintf(stderr, "Could not read book file.\n");
        failed = true;
    }
    fclose(file);
    if (failed) {
        delete[] records;
        return false;
    }
    openingBook.records = records;
    openingBook.recordCount = count;
    bookLoaded = true;
    return true;
}

bool loadBook() {
    if (!loadBookFile(bookPath("book.bin"))) return false;
    putInKeyOrder(openingBook.records, openingBook.recordCount);
    return true;
}

bool setBookRecords(const BookPos* records, int32_t count) {
    BookPos* copy = nullptr;
    if (count > 0) {
        copy = new (std::nothrow) BookPos[count];
        if (!copy) return false;
        memcpy(copy, records, (size_t)count * sizeof(BookPos));
    }
    clearBook();
    openingBook.records = copy;
    openingBook.recordCount = count;
    bookLoaded = true;
    return true;
}

const BookPos* findBookPos(uint64_t key) {
    int32_t low = 0, high = openingBook.recordCount - 1;
    while (low <= high) {
        int32_t middle = low + (high - low) / 2;
        uint64_t middleKey = openingBook.records[middle].key;
        if (key == middleKey) return &openingBook.records[middle];
        if (key < middleKey)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return nullptr;
}

int bookRandom() {
    bookRandomState = bookRandomState * 214013u + 2531011u;
    return (int)((bookRandomState >> 16) & 0x7FFF);
}

// How often the games reached the position after `entry` by a move of
// `side`; 0 when the book does not know it for that side.
static int32_t bookWeight(MoveEntry entry, int side) {
    makeMove(1, entry, side);
    const BookPos* record = findBookPos(position.hashKey);
    int32_t weight = 0;
    if (record && record->side == side && record->count > 0 && record->count <= INT32_MAX)
        weight = (int32_t)record->count;
    unmakeMove(entry, side);
    return weight;
}

// Highest percentage first. The exchange sort is not stable: it fixes which
// of several equal percentages comes first, and with it the move a given
// draw picks, so it must stay exactly this sort.
static void sortCandidates(int n) {
    for (int i = 0; i < n - 1; i++)
        for (int j = i + 1; j < n; j++)
            if (bookCandidates[i].percent < bookCandidates[j].percent) {
                BookCandidate swap = bookCandidates[i];
                bookCandidates[i] = bookCandidates[j];
                bookCandidates[j] = swap;
            }
}

bool probeBook(int side, MoveList& rootMoves, MoveEntry& chosen) {
    if (polyglotBookActive()) return probePolyglot(side, rootMoves, chosen);
    if (!bookLoaded || position.bookMissCount >= maxBookMisses) return false;
    int n = rootMoves.count;
    if (n > moveListSize) n = moveListSize;
    // The sum is kept wide: counts come from a file and may be huge.
    int64_t sum = 0;
    for (int i = 0; i < n; i++) {
        MoveEntry& entry = rootMoves.entries[i];
        int32_t weight = bookWeight(entry, side);
        entry.score = weight;
        sum += weight;
    }
    return chooseBookMove(rootMoves, n, sum, false, chosen);
}

bool chooseBookMove(MoveList& rootMoves, int n, int64_t sum, bool heaviest, MoveEntry& chosen) {
    if (position.bookMissCount >= maxBookMisses || sum <= 0) return false;

    for (int i = 0; i < n; i++) {
        bookCandidates[i].move = rootMoves.entries[i].move;
        bookCandidates[i].percent = (int32_t)((int64_t)rootMoves.entries[i].score * 100 / sum);
    }
    sortCandidates(n);
    bookCandidateCount = 0;
    for (int i = 0; i < n; i++)
        if (bookCandidates[i].percent > 0) bookCandidateCount = i + 1;
    if (heaviest) {
        // The first of the heaviest in list order, whatever its percentage.
        int best = 0;
        for (int i = 1; i < n; i++)
            if (rootMoves.entries[i].score > rootMoves.entries[best].score) best = i;
        chosen.move = rootMoves.entries[best].move;
        chosen.score = (int32_t)((int64_t)rootMoves.entries[best].score * 100 / sum);
        logLine("In book (heaviest)...");
        return true;
    }
    if (bookCandidateCount == 0) {
        position.bookMissCount++;
        return false;
    }

    int randPercent = bookRandom() * 100 / 32768;
    logLine("randPercent = %d\n", randPercent);
    int total = 0;
    for (int i = 0; i < bookCandidateCount; i++) {
        total += bookCandidates[i].percent;
        if (total >= randPercent) {
            logLine("Choosen: %d\n", i);
            chosen.move = bookCandidates[i].move;
            chosen.score = bookCandidates[i].percent;
            logLine("In book...");
            return true;
        }
    }
    // Truncated percentages can add up to less than the draw.
    position.bookMissCount++;
    return false;
}

const char* bookListText() {
    static char text[16 + 16 * moveListSize];
    int length = snprintf(text, sizeof text, "Book - ");
    for (int i = 0; i < bookCandidateCount && length < (int)sizeof text - 16; i++) {
        char move[6];
        moveText(bookCandidates[i].move, move, false);
        length += snprintf(text + length, sizeof text - length, "%s%s: %d%%", i ? ", " : "", move,
                           (int)bookCandidates[i].percent);
    }
    return text;
}
