// Zobrist keys: the fixed-seed generator, and the bookc.bin key file that
// ties an opening book to the keys it was built with.
#pragma once

#include <cstdint>

// zobristKeys[colour][type - 1][square], colour 0 = White, 1 = Black.
struct ZobristKeys {
    uint64_t key[2][6][64];
};
extern ZobristKeys zobristKeys;

const int keyFileSize = 6144;

// Key of the man with PieceCode c (nonzero) on square s.
inline uint64_t pieceKey(int c, int s) {
    return c > 0 ? zobristKeys.key[0][c - 1][s] : zobristKeys.key[1][-c - 1][s];
}

uint32_t random32();
uint64_t random64();

// Builds highBit16, loads or generates the keys, then loads the opening book.
// A short bookc.bin ends the program with status 1.
void initKeys();

// 1 when the keys were read from bookc.bin, 0 when it could not be opened.
int loadKeyFile();
// Fills the keys from the generator, in key-file order.
void generateKeys();
// Writes bookc.bin in the working directory; 1 on success.
int saveKeyFile();
