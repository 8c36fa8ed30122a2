// Opening books in the Polyglot format (.bin), the format most GUIs,
// adapters and engines read: 16-byte big-endian entries (key, move, weight,
// learn) sorted by key, the key made of the format's own random numbers
// (independent of the engine's keys). When such a book is set, probeBook
// draws its moves instead of the own book's, by the same weighted choice.
#pragma once

#include <cstdint>
#include <string>
#include "board/position.h"

const int polyglotRandomCount = 781;
extern const uint64_t polyglotRandom[polyglotRandomCount];

// The Polyglot key of the position with `side` to move: the men, the
// castling rights held, the en-passant file only when a pawn of `side`
// stands beside the pawn that has just made its double step, and White to
// move. The en-passant square is the one of search ply `ply` (1 at the
// root of a search, where the front ends leave the game position).
uint64_t polyglotKey(int side, int ply = 1);

struct PolyglotEntry {
    uint64_t key;
    uint16_t move;      // to file, to rank, from file, from rank (3 bits each), promotion
    uint16_t weight;
    uint32_t learn;
};
const int polyglotEntrySize = 16;
PolyglotEntry decodePolyglotEntry(const unsigned char* bytes);

// Loads the book at `path` and makes it the one probed. A file that cannot
// be read, whose size is no multiple of 16 bytes, that holds no entry or
// whose keys are not in ascending order is refused: false with the reason
// in `error`, and the book probed before stays.
bool loadPolyglotBook(const char* path, std::string& error);
// Back to the own book.
void closePolyglotBook();
bool polyglotBookActive();
const std::string& polyglotBookPath();
int32_t polyglotEntryCount();
// Play the heaviest book move instead of drawing one by weight.
extern bool polyglotBestMove;

// The entries of `key`, in file order.
int polyglotEntriesOf(uint64_t key, PolyglotEntry* out, int capacity);
// The legal move among `moves` that a book move word names (castling is
// stored as the king taking its own rook: e1h1), or 0.
Move polyglotMoveIn(uint16_t word, const MoveList& moves);
// The book move word as text, as the format's tools print it ("e1h1").
std::string polyglotMoveText(uint16_t word);

// probeBook's Polyglot half: the weights of the root moves from the book,
// then the own book's choice among them.
bool probePolyglot(int side, MoveList& rootMoves, MoveEntry& chosen);
