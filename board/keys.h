// Zobrist keys: the fixed-seed generator, and the bookc.bin key file that
// ties an opening book to the keys it was built with.
#pragma once

#include <cstdint>
#include "board/position.h"

// zobristKeys.key[side][type - 1][square], the side numbered as everywhere
// else (White = 1, Black = 0). The key file has its own order, White first.
struct ZobristKeys {
    uint64_t key[2][6][64];
};
extern ZobristKeys zobristKeys;

const int keyFileSize = 6144;

// Key of the man with PieceCode c (nonzero) on square s.
inline uint64_t pieceKey(int c, int s) {
    return c > 0 ? zobristKeys.key[White][c - 1][s] : zobristKeys.key[Black][-c - 1][s];
}

uint32_t random32();
uint64_t random64();

// Builds highBit16, then loads the keys from the key file at keyFilePath or,
// when it cannot be opened, generates them. A short key file ends the
// program with status 1.
void initKeys(const char* keyFilePath);

// 1 when the keys were read from the key file at `path`, 0 when it could
// not be opened.
int loadKeyFile(const char* path);
// Fills the keys from the generator, in key-file order.
void generateKeys();
// Writes bookc.bin in the working directory; 1 on success.
int saveKeyFile();
