// Opening book: book.bin in memory, the weighted random choice of a book
// move, and book creation from a file of games.
#pragma once

#include <cstdint>
#include "board/position.h"

// One 16-byte record of book.bin (little-endian on disk).
struct BookPos {
    uint64_t key;
    uint16_t side;
    uint16_t reserved;
    uint32_t count;
};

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

bool loadBook();
const BookPos* findBookPos(uint64_t key);
// Chooses a book move for `side` among the legal moves in `rootMoves`; on
// true the move stands in pvRows[1][0] with its percentage as score.
bool probeBook(int side, MoveList& rootMoves);
// "Book - e2e4: 52%, d2d4: 31%" (static buffer).
const char* bookListText();
// 15-bit draw of the book's own unseeded generator.
int bookRandom();

// SAN reader: fills *entry with the move the token names for `side`.
bool readSanMove(const char* token, int ply, int side, MoveEntry* entry);

// "createbook": counts the positions of a game file and writes book.bin.
void createBook(const char* sourceName);
void addBookPosition(int side);
bool writeBook();
