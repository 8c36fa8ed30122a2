// Opening book: book.bin in memory, the weighted random choice of a book
// move, and book creation from a file of games.
#pragma once

#include <cstdint>
#include <string>
#include "board/position.h"

// One 16-byte record of book.bin (little-endian on disk).
struct BookPos {
    uint64_t key;
    uint16_t side;
    uint16_t reserved;
    uint32_t count;
};
const int bookRecordSize = 16;

struct OpeningBook {
    BookPos* records;
    int32_t recordCount;
};
extern OpeningBook openingBook;
extern bool bookLoaded;

struct BookCandidate {
    Move move;
    int32_t percent;
};
extern BookCandidate bookCandidates[moveListSize];
extern int32_t bookCandidateCount;

// Loads bookPath("book.bin") at start-up, sorted by key in memory when the
// file is not (with a note on standard error).
bool loadBook();
// Loads the book file at `path` into openingBook; on failure (message on
// standard error) the engine has no book. A trailing partial record is
// ignored; the records are neither checked nor sorted.
bool loadBookFile(const char* path);
// Makes `count` records (sorted by key) the in-memory book.
bool setBookRecords(const BookPos* records, int32_t count);
const BookPos* findBookPos(uint64_t key);
// Chooses a book move for `side` among the legal moves in `rootMoves`, from
// the Polyglot book when one is set (book/polyglot.h), else from book.bin; on
// true `chosen` holds the move with its percentage as score, and
// bookListText() the candidates it was drawn from.
bool probeBook(int side, MoveList& rootMoves, MoveEntry& chosen);
// The choice among root moves whose score slots hold their book weights
// (`sum` in all, over the first n): drawn by weight, or the heaviest one;
// fills the candidates for bookListText(). A probe that finds weights but
// draws no move counts as a miss.
bool chooseBookMove(MoveList& rootMoves, int n, int64_t sum, bool heaviest, MoveEntry& chosen);
// "Book - e2e4: 52%, d2d4: 31%" (static buffer).
const char* bookListText();
// 15-bit draw of the book's own unseeded generator; its state starts at 1
// with every program start.
int bookRandom();
extern uint32_t bookRandomState;

// Record <-> the 16 little-endian bytes of book.bin.
void encodeBookPos(const BookPos& record, unsigned char* bytes);
BookPos decodeBookPos(const unsigned char* bytes);

// SAN reader: fills *entry with the move the token names for `side`.
bool readSanMove(const char* token, int ply, int side, MoveEntry* entry);
// The same for the moves of test suites (EPD "bm" and "am"), which may also
// write a promotion without "=" ("e8Q") and keep "!", "?" or "e.p." after
// the move. Book creation keeps to readSanMove.
bool readEpdSanMove(const char* token, int ply, int side, MoveEntry* entry);
// A legal move of `side` (search ply `ply`) in standard algebraic notation:
// origin only as far as needed, "x", "=Q", "+" or "#".
std::string sanText(Move move, int ply, int side);

// "createbook": counts the positions of a game file and writes book.bin
// and bookc.bin in the working directory. When book.bin is written the
// engine goes on with that book; otherwise the book it had stays.
void createBook(const char* sourceName);
void addBookPosition(int side);
bool writeBook();
