// Book creation: plays every game of a text file of SAN moves on the board,
// counts how often each side moved into each position, and writes the
// positions seen at least six times to book.bin, sorted by key.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/keys.h"
#include "board/makemove.h"
#include "book/book.h"

namespace {

// 2^21 records of 16 bytes (32 MiB); the slot of a key is its low 21 bits
// and there is no second slot: a collision drops the occurrence.
const int creationSlots = 1 << 21;
const uint64_t slotMask = creationSlots - 1;
BookPos* creationTable;

// Positions reached fewer times than this are left out of book.bin.
const uint32_t minBookCount = 6;

// Characters that start a move token: piece letters (either case, but no
// lowercase b, which is a file), the files, and the letter O of castling.
const char moveStart[] = "PNBRQKpnrqkabcdefghOo";
const int maxTokenLength = 9;

// The source file read one character at a time, with the line number of
// the last character read (every newline counts).
struct GameReader {
    FILE* file;
    int line;
};

int nextChar(GameReader& reader) {
    int c = getc(reader.file);
    if (c == '\n') reader.line++;
    return c;
}

// Spaces and line ends between tokens; the carriage return of CRLF files
// and tabs end a token as well.
bool endsToken(int c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Takes back every move on the board, last first.
void takeBackGame() {
    while (position.ply > 0) takeBackLastMove();
}

// Reads the rest of a move token whose first character is `first`: at most
// nine characters in all; a tenth stays in the input.
void readToken(GameReader& reader, int first, char* token) {
    int length = 0;
    token[length++] = (char)first;
    while (length < maxTokenLength) {
        int c = nextChar(reader);
        if (c == EOF || endsToken(c)) break;
        token[length++] = (char)c;
    }
    token[length] = 0;
}

void skipComment(GameReader& reader) {
    int c;
    do c = nextChar(reader);
    while (c != EOF && c != '}');
}

// A game stops being followed where the per-ply arrays or the history would
// overflow: the ply index is the search ply of the reader and of makeMove
// (which writes index ply + 1), and the history must keep room for a game.
bool gameHasRoom(int plyIndex) {
    return plyIndex + 1 < maxSearchPly && position.ply + 1 < maxGamePly;
}

void readGames(GameReader& reader) {
    int side = White, plyIndex = 0;
    bool skip = false;
    char token[maxTokenLength + 1];
    for (int c = nextChar(reader); c != EOF; c = nextChar(reader)) {
        if (c == '[') {
            takeBackGame();
            putchar('.');
            side = White;
            plyIndex = 0;
            skip = false;
        } else if (skip) {
            continue;
        } else if (c == '{') {
            skipComment(reader);
        } else if (c != 0 && strchr(moveStart, c)) {
            int tokenLine = reader.line;
            readToken(reader, c, token);
            if (!gameHasRoom(plyIndex)) {
                skip = true;
                continue;
            }
            MoveEntry entry;
            if (readSanMove(token, plyIndex, side, &entry)) {
                makeMove(plyIndex, entry, side);
                addBookPosition(side);
                side ^= 1;
                plyIndex++;
            } else {
                fprintf(stderr, "Line: %d, Illegal move: %s\n", tokenLine, token);
                skip = true;
            }
        }
        // Everything else (move numbers, results, punctuation) is ignored.
    }
}

// Moves the records that go into book.bin to the front of the table, in
// ascending unsigned key order, clears the rest, and returns their number.
// Keys are unique: a key has only one slot.
int32_t gatherBookRecords() {
    int32_t n = 0;
    for (int i = 0; i < creationSlots; i++) {
        const BookPos slot = creationTable[i];
        if (slot.key != 0 && slot.count >= minBookCount) creationTable[n++] = slot;
    }
    memset(creationTable + n, 0, (size_t)(creationSlots - n) * sizeof(BookPos));
    std::sort(creationTable, creationTable + n,
              [](const BookPos& a, const BookPos& b) { return a.key < b.key; });
    return n;
}

int32_t writtenCount;  // records of the last book.bin, at the table's front

}  // namespace

void addBookPosition(int side) {
    if (!creationTable) return;
    BookPos& slot = creationTable[position.hashKey & slotMask];
    if (slot.key == 0) {
        slot.key = position.hashKey;
        slot.side = (uint16_t)side;
        slot.reserved = 0;
        slot.count = 1;
    } else if (slot.key == position.hashKey && slot.side == side) {
        if (slot.count < (uint32_t)INT32_MAX) slot.count++;
    }
}

bool writeBook() {
    writtenCount = 0;
    FILE* file = fopen("book.bin", "wb");
    if (!file) {
        fprintf(stderr, "Could not create book file.\n");
        return false;
    }
    int32_t n = creationTable ? gatherBookRecords() : 0;
    bool written = true;
    unsigned char bytes[bookRecordSize];
    for (int32_t i = 0; i < n; i++) {
        encodeBookPos(creationTable[i], bytes);
        if (fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes) written = false;
    }
    if (fclose(file) != 0) written = false;
    if (!written) {
        fprintf(stderr, "Could not write book file.\n");
        return false;
    }
    writtenCount = n;
    return true;
}

void createBook(const char* sourceName) {
    printf("Allocating memory...\n");
    creationTable = (BookPos*)calloc(creationSlots, sizeof(BookPos));
    if (!creationTable) {
        fprintf(stderr, "Not enough memory to create a book.\n");
        return;
    }
    saveKeyFile();
    GameReader reader = {fopen(sourceName, "rb"), 1};
    if (!reader.file) {
        fprintf(stderr, "Cannot open book source: %s\n", sourceName);
    } else {
        readGames(reader);
        fclose(reader.file);
        // The engine goes on with the book it has just written.
        if (writeBook() && !setBookRecords(creationTable, writtenCount))
            fprintf(stderr, "Not enough memory to keep the new book.\n");
    }
    free(creationTable);
    creationTable = nullptr;
}
