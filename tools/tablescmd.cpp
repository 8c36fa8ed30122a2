// orvek-tool tables: one FNV-1a checksum per key and attack table, so that
// the 32-bit and the 64-bit builds can be compared byte for byte.
#include <cinttypes>
#include <cstddef>
#include <cstdio>

#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"
#include "tools/tool.h"

namespace {

// Hashes the bytes as they lie in memory, so element width, padding and byte order all change the
// result. The multiplication wraps modulo 2^64, and a size of 0 returns the starting value.
uint64_t fnv1a(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (size_t i = 0; i < size; i++) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// The cast makes the argument match %u whether size_t has 32 or 64 bits.
void printTable(const char* name, const void* data, size_t size) {
    printf("%-16s %8u bytes  %016" PRIx64 "\n", name, (unsigned)size, fnv1a(data, size));
}

}  // namespace

int toolTables(int, char**) {
    // Must run first, since it builds the keys and tables hashed below. With a null FEN it has no
    // failing path, so its result is not tested.
    toolSetup(nullptr);
    const Position& pos = position;
    // sizeof covers a whole table only while the name is an array or object; a pointer would give
    // just 4 or 8 bytes.
    printTable("zobristKeys", &zobristKeys, sizeof zobristKeys);
    printTable("squareMask", squareMask, sizeof squareMask);
    printTable("highBit16", highBit16, sizeof highBit16);
    printTable("rot90Map", rot90Map, sizeof rot90Map);
    printTable("a1h8Map", a1h8Map, sizeof a1h8Map);
    printTable("a8h1Map", a8h1Map, sizeof a8h1Map);
    printTable("whitePawnAttacks", pos.whitePawnAttacks, sizeof pos.whitePawnAttacks);
    printTable("blackPawnAttacks", pos.blackPawnAttacks, sizeof pos.blackPawnAttacks);
    printTable("knightAttacks", pos.knightAttacks, sizeof pos.knightAttacks);
    printTable("kingAttacks", pos.kingAttacks, sizeof pos.kingAttacks);
    printTable("rankAttacks", pos.rankAttacks, sizeof pos.rankAttacks);
    printTable("fileAttacks", pos.fileAttacks, sizeof pos.fileAttacks);
    printTable("diagA8H1Attacks", pos.diagA8H1Attacks, sizeof pos.diagA8H1Attacks);
    printTable("diagA1H8Attacks", pos.diagA1H8Attacks, sizeof pos.diagA1H8Attacks);
    printTable("rays", pos.rays, sizeof pos.rays);
    printTable("direction", pos.direction, sizeof pos.direction);
    // Printed as a number, not hashed: the key of the start position set up above.
    printf("%-16s %016" PRIx64 "\n", "hashKey", pos.hashKey);
    return 0;
}
