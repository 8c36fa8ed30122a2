// The Polyglot book: its key, the file in memory, and its moves among the
// legal root moves.
#include "book/polyglot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "book/book.h"

// Computes Polyglot keys, keeps one such book in memory and offers its moves to the engine's own
// weighted choice. Loading decodes and checks a whole file before it replaces the shared entry
// list. A probe computes the key, finds the run of entries holding it by binary search, matches
// their move words against the legal root moves and hands the summed weights to chooseBookMove.
// The search relies on the ascending order that loading enforces. Keys are read from the global
// position, which must therefore be the one the root moves belong to.
bool polyglotBestMove = false;

namespace {

std::vector<PolyglotEntry> bookEntries;
std::string bookFile;

// The first 768 numbers are 12 kinds of men times 64 squares; 4 castling rights, 8 en-passant
// files and the turn follow, 781 in all.
const int castleOffset = 768;
const int enPassantOffset = 772;
const int turnOffset = 780;

// The format numbers ranks from 1 (row 0) and files from a; our squares run
// from a8 (0) to h1 (63).
int formatRow(int square) { return 7 - rowOf(square); }
int ourSquare(int file, int row) { return 8 * (7 - row) + file; }

// Black pawn 0, white pawn 1, black knight 2, ... white king 11.
int pieceKind(int code) { return 2 * ((code > 0 ? code : -code) - 1) + (code > 0 ? 1 : 0); }

// A clear lost bit is not enough: king and rook must also stand on their home squares for the
// right to enter the key.
bool rightHeld(int lostBit, int kingSquare, int rookSquare, int side) {
    int8_t king = (int8_t)(side == White ? King : -King), rook = (int8_t)(side == White ? Rook : -Rook);
    return !(position.castleFlags & lostBit) && position.board[kingSquare] == king &&
           position.board[rookSquare] == rook;
}

// The file of the en-passant square that counts in the key, or -1.
int enPassantFile(int side, int ply) {
    // The target was left by the opponent's last double step: with White to move and target e6
    // (20), the black pawn is on e5 (28), and a white pawn on d5 (27) or f5 (29) makes the file
    // count.
    int target = side == White ? position.epSquareBlack[ply] : position.epSquareWhite[ply];
    if (target < 0 || target > 63) return -1;
    // The pawn that made the double step stands one row past the target.
    int pushed = side == White ? target + 8 : target - 8;
    int8_t ownPawn = (int8_t)(side == White ? Pawn : -Pawn);
    int file = fileOf(pushed);
    // The file tests keep the neighbour on the same row; without them a pawn on the a-file would
    // look at the h-file square of the row above.
    bool beside = (file > 0 && position.board[pushed - 1] == ownPawn) ||
                  (file < 7 && position.board[pushed + 1] == ownPawn);
    return beside ? file : -1;
}

uint64_t readBigEndian(const unsigned char* bytes, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; i++) value = (value << 8) | bytes[i];
    return value;
}

bool readWholeFile(const char* path, std::vector<unsigned char>& data, std::string& error) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        error = std::string("cannot open ") + path + " (" + strerror(errno) + ")";
        return false;
    }
    unsigned char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) data.insert(data.end(), chunk, chunk + got);
    // The error code is taken before fclose, which may change errno.
    int code = ferror(file) ? errno : 0;
    fclose(file);
    if (code) error = std::string("cannot read ") + path + " (" + strerror(code) + ")";
    bool failed = code != 0;
    return !failed;
}

}  // namespace

uint64_t polyglotKey(int side, int ply) {
    uint64_t key = 0;
    for (int square = 0; square < 64; square++) {
        int code = position.board[square];
        // A white king on e1 takes number 64 * 11 + 8 * 0 + 4 = 708.
        if (code) key ^= polyglotRandom[64 * pieceKind(code) + 8 * formatRow(square) + fileOf(square)];
    }
    if (rightHeld(whiteKingSideLost, E1, H1, White)) key ^= polyglotRandom[castleOffset + 0];
    if (rightHeld(whiteQueenSideLost, E1, A1, White)) key ^= polyglotRandom[castleOffset + 1];
    if (rightHeld(blackKingSideLost, E8, H8, Black)) key ^= polyglotRandom[castleOffset + 2];
    if (rightHeld(blackQueenSideLost, E8, A8, Black)) key ^= polyglotRandom[castleOffset + 3];
    int file = enPassantFile(side, ply);
    if (file >= 0) key ^= polyglotRandom[enPassantOffset + file];
    if (side == White) key ^= polyglotRandom[turnOffset];
    return key;
}

PolyglotEntry decodePolyglotEntry(const unsigned char* bytes) {
    PolyglotEntry entry;
    entry.key = readBigEndian(bytes, 8);
    entry.move = (uint16_t)readBigEndian(bytes + 8, 2);
    entry.weight = (uint16_t)readBigEndian(bytes + 10, 2);
    entry.learn = (uint32_t)readBigEndian(bytes + 12, 4);
    return entry;
}

bool loadPolyglotBook(const char* path, std::string& error) {
    std::vector<unsigned char> data;
    if (!readWholeFile(path, data, error)) return false;
    if (data.size() % polyglotEntrySize != 0) {
        error = std::string(path) + " is no Polyglot book: its size, " + std::to_string(data.size()) +
                " bytes, is not a multiple of 16";
        return false;
    }
    if (data.empty()) {
        error = std::string(path) + " holds no book entry";
        return false;
    }
    std::vector<PolyglotEntry> entries(data.size() / polyglotEntrySize);
    for (size_t i = 0; i < entries.size(); i++) {
        entries[i] = decodePolyglotEntry(&data[i * polyglotEntrySize]);
        // The probe's binary search needs them in order: a book that is not
        // would lose moves without a word.
        if (i > 0 && entries[i].key < entries[i - 1].key) {
            // Only a falling key is refused; equal neighbours are normal, since a position has one
            // entry for each of its book moves.
            error = std::string(path) + " is no Polyglot book: its keys are not in ascending order (entry " +
                    std::to_string(i + 1) + " of " + std::to_string(entries.size()) + ")";
            return false;
        }
    }
    // Nothing can refuse the file after this point, so the earlier book is given up only for a
    // complete new one.
    bookEntries.swap(entries);
    bookFile = path;
    return true;
}

void closePolyglotBook() {
    // Swapping with an empty temporary releases the memory, which clear() would keep as capacity.
    std::vector<PolyglotEntry>().swap(bookEntries);
    bookFile.clear();
}

bool polyglotBookActive() { return !bookEntries.empty(); }
const std::string& polyglotBookPath() { return bookFile; }
int32_t polyglotEntryCount() { return (int32_t)bookEntries.size(); }

int polyglotEntriesOf(uint64_t key, PolyglotEntry* out, int capacity) {
    // Lands on the first entry of a run of equal keys, so the loop below sees the whole run, up to
    // `capacity`.
    auto first = std::lower_bound(bookEntries.begin(), bookEntries.end(), key,
                                  [](const PolyglotEntry& e, uint64_t k) { return e.key < k; });
    int n = 0;
    for (auto it = first; it != bookEntries.end() && it->key == key && n < capacity; ++it) out[n++] = *it;
    return n;
}

Move polyglotMoveIn(uint16_t word, const MoveList& moves) {
    int from = ourSquare((word >> 6) & 7, (word >> 9) & 7);
    int to = ourSquare(word & 7, (word >> 3) & 7);
    // Codes 5 to 7 name no piece; -1 equals no move's promotion, so such a word finds nothing.
    static const int promotions[8] = {0, Knight, Bishop, Rook, Queen, -1, -1, -1};
    int promotion = promotions[(word >> 12) & 7];
    for (int i = 0; i < moves.count; i++) {
        Move m = moves.entries[i].move;
        if (fromSquare(m) != from || promotionPiece(m) != promotion) continue;
        int target = toSquare(m);
        // Castling: the king's two-square step stands for "king takes rook".
        if (isCastle(m)) target = target > from ? target + 1 : target - 2;
        if (target == to) return m;
    }
    return 0;
}

std::string polyglotMoveText(uint16_t word) {
    std::string text;
    text += (char)('a' + ((word >> 6) & 7));
    text += (char)('1' + ((word >> 9) & 7));
    text += (char)('a' + (word & 7));
    text += (char)('1' + ((word >> 3) & 7));
    static const char promotions[] = " nbrq???";
    int promotion = (word >> 12) & 7;
    if (promotion) text += promotions[promotion];
    return text;
}

bool probePolyglot(int side, MoveList& rootMoves, MoveEntry& chosen) {
    int n = std::min(rootMoves.count, (int32_t)moveListSize);
    // The score slots become weight sums, so whatever they held before must go.
    for (int i = 0; i < n; i++) rootMoves.entries[i].score = 0;
    static PolyglotEntry found[moveListSize];
    int count = polyglotEntriesOf(polyglotKey(side), found, moveListSize);
    int64_t sum = 0;
    for (int k = 0; k < count; k++) {
        Move m = polyglotMoveIn(found[k].move, rootMoves);
        // A move that is not legal here belongs to another position with
        // the same key: it is no candidate.
        for (int i = 0; m && i < n; i++)
            if (rootMoves.entries[i].move == m) {
                // Adding rather than assigning lets repeated entries for one move pool their
                // weights. Only matched moves enter `sum`, so percentages are shares of the
                // playable moves: weights 30 and 10 give 75% and 25%.
                rootMoves.entries[i].score += found[k].weight;
                sum += found[k].weight;
            }
    }
    // With no match, or only zero weights, `sum` is 0 and the call returns false without counting
    // a miss.
    return chooseBookMove(rootMoves, n, sum, polyglotBestMove, chosen);
}
