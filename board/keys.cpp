// Zobrist keys and the key file bookc.bin.
//
// A book stores positions only by key, so a book is usable only with the keys
// it was built with: "createbook" saves them, start-up reads them back. With
// no key file the keys come from a fixed-seed generator and are the same in
// every run.
#include "board/keys.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "board/tables.h"

ZobristKeys zobristKeys;

namespace {

// Additive lagged-Fibonacci generator (Knuth, TAOCP 3.2.2, Algorithm A) with
// lags 24 and 55, started from fixed words.
const uint32_t initialWords[55] = {
    0x5414D5F4, 0xB3935330, 0xD0773E27, 0xAC62A182, 0x5DB20C92, 0xC1E618AC, 0xD003926A, 0x171FA3B3,
    0x9AD12101, 0x762172C1, 0xBC5D9DC3, 0x07B72A70, 0x6E5AC890, 0xF7BE54D1, 0x0D6332FA, 0x56BA8FBE,
    0xEBA585EC, 0x571421C5, 0x96B3C079, 0x12EB9B92, 0xC07C0978, 0x0700C5BD, 0x31A43513, 0x74EBA4AA,
    0x4EC55DB5, 0x2C91C2E9, 0x208771F6, 0x304EE204, 0x1E004673, 0xF3AC22F9, 0xA8561FEB, 0xDED13435,
    0xD03E7513, 0xDAE66BC2, 0x01C20BE1, 0x46638997, 0xFB26CE62, 0x01F87FC3, 0xC0016099, 0x44429270,
    0xB04F4481, 0xF31B8AD7, 0x86DD7A46, 0x03E72091, 0x96A22589, 0x74DCB7D4, 0x12D0FC03, 0x474A16E8,
    0x2FF5717C, 0x54BDED92, 0x783A9487, 0xE767978C, 0x3052D5CD, 0x16ECA191, 0x8EAF6D15,
};

struct RandomState {
    uint32_t words[55];
    int j, k;
    bool ready;
};
RandomState randomState;

// Key-file order: per square, per type, White then Black.
template <typename Visit>
void forEachKeyInFileOrder(Visit visit) {
    for (int s = 0; s < 64; s++)
        for (int t = 0; t < 6; t++)
            for (int side : {White, Black}) visit(zobristKeys.key[side][t][s]);
}

}  // namespace

uint32_t random32() {
    RandomState& r = randomState;
    if (!r.ready) {
        r.ready = true;
        for (int i = 0; i < 55; i++) r.words[i] = initialWords[i];
        r.j = 23;
        r.k = 54;
    }
    r.words[r.k] += r.words[r.j];
    uint32_t result = r.words[r.k];
    if (--r.j < 0) r.j = 54;
    if (--r.k < 0) r.k = 54;
    return result;
}

uint64_t random64() {
    uint64_t low = random32();
    uint64_t high = random32();
    return low | (high << 32);
}

void generateKeys() {
    forEachKeyInFileOrder([](uint64_t& key) { key = random64(); });
}

int loadKeyFile(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) return 0;
    bool complete = true;
    forEachKeyInFileOrder([&](uint64_t& key) {
        unsigned char bytes[8];
        if (!complete || fread(bytes, 1, 8, file) != 8) {
            complete = false;
            return;
        }
        key = 0;
        for (int i = 7; i >= 0; i--) key = (key << 8) | bytes[i];
    });
    fclose(file);
    // A short key file would give a book the wrong keys: refuse to start,
    // and say why on standard error (standard output belongs to the GUI).
    if (!complete) {
        fprintf(stderr, "Key file %s is shorter than %d bytes or unreadable.\n", path, keyFileSize);
        exit(1);
    }
    return 1;
}

// Written under a temporary name and renamed, so that a failed write never
// leaves a short bookc.bin behind to stop the next start-up.
int saveKeyFile() {
    const char* temporary = "bookc.bin.tmp";
    FILE* file = fopen(temporary, "wb");
    if (!file) return 0;
    bool written = true;
    forEachKeyInFileOrder([&](uint64_t& key) {
        unsigned char bytes[8];
        for (int i = 0; i < 8; i++) bytes[i] = (unsigned char)(key >> (8 * i));
        if (written && fwrite(bytes, 1, 8, file) != 8) written = false;
    });
    if (fclose(file) != 0) written = false;
    if (!written || rename(temporary, "bookc.bin") != 0) {
        remove(temporary);
        return 0;
    }
    return 1;
}

void initKeys(const char* keyFilePath) {
    buildHighBit16();
    if (!loadKeyFile(keyFilePath)) generateKeys();
}
