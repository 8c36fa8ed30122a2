// The game file of "createbook": tokenized, read as SAN moves and played on
// the board, counted, and written to book.bin with the keys in bookc.bin.
#include <cstring>

#include "board/keys.h"
#include "board/makemove.h"
#include "book/book.h"
#include "fuzz/harness.h"
#include "fuzz/harness/support.h"

namespace {

// book.bin as written: whole records, keys ascending and unique, none 0,
// every count at least six; the engine goes on with exactly these records.
void checkWrittenBook() {
    bool exists;
    std::string file = readScratchFile("book.bin", &exists);
    FUZZ_CHECK(exists, "book.bin written");
    FUZZ_CHECK(file.size() % bookRecordSize == 0, "book.bin holds whole records");
    int32_t n = (int32_t)(file.size() / bookRecordSize);
    FUZZ_CHECK(bookLoaded && openingBook.recordCount == n, "the new book is the one in memory");
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(file.data());
    for (int32_t i = 0; i < n; i++) {
        BookPos r = decodeBookPos(bytes + (size_t)i * bookRecordSize);
        const BookPos& m = openingBook.records[i];
        FUZZ_CHECK(r.key == m.key && r.side == m.side && r.count == m.count, "book in memory equals book.bin");
        FUZZ_CHECK(r.key != 0 && r.count >= 6 && (r.side == White || r.side == Black), "book record");
        FUZZ_CHECK(r.reserved == 0, "book record");
        if (i > 0) FUZZ_CHECK(decodeBookPos(bytes + (size_t)(i - 1) * bookRecordSize).key < r.key, "book order");
    }
}

// bookc.bin holds the keys in use, 6144 bytes.
void checkKeyFile() {
    bool exists;
    std::string file = readScratchFile("bookc.bin", &exists);
    FUZZ_CHECK(exists && file.size() == (size_t)keyFileSize, "bookc.bin written whole");
}

}  // namespace

int fuzzBookSource(const uint8_t* data, size_t size) {
    FuzzScope scope;
    freshGame();
    static GameState start;
    captureGameState(start);
    std::string name = writeScratchFile("games.txt", data, size);
    beginCapture();  // progress marks
    createBook(name.c_str());
    endCapture();

    checkKeyFile();
    checkWrittenBook();
    checkBounds("createbook");
    FUZZ_CHECK(position.ply < maxGamePly, "createbook keeps room in the history");
    checkAgainstRebuild("createbook final position");
    // Taking the last game back leads to the position the book started from.
    checkHistoryWalk("createbook final game");
    while (position.ply > 0) {
        MoveEntry e = position.moveHistory[position.ply - 1];
        unmakeMove(e, position.board[toSquare(e.move)] > 0 ? White : Black);
    }
    checkGameStateUnchanged(start, "createbook game taken back");
    return 0;
}
