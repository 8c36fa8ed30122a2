// Zobrist keys: the fixed-seed generator, the key file bookc.bin, and the
// position key's independence of castling rights.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "board/keys.h"
#include "board/makemove.h"
#include "board/position.h"
#include "board/tables.h"
#include "book/bookdir.h"

namespace {

// The generator's sequence written out as Knuth states it: the 55 seed
// words stand for the outputs -54 .. 0 (word i is output -i), and every
// later output is the one 55 steps back plus the one 24 steps back.
std::vector<uint32_t> referenceOutputs(int count) {
    static const uint32_t seed[55] = {
        0x5414D5F4, 0xB3935330, 0xD0773E27, 0xAC62A182, 0x5DB20C92, 0xC1E618AC, 0xD003926A, 0x171FA3B3,
        0x9AD12101, 0x762172C1, 0xBC5D9DC3, 0x07B72A70, 0x6E5AC890, 0xF7BE54D1, 0x0D6332FA, 0x56BA8FBE,
        0xEBA585EC, 0x571421C5, 0x96B3C079, 0x12EB9B92, 0xC07C0978, 0x0700C5BD, 0x31A43513, 0x74EBA4AA,
        0x4EC55DB5, 0x2C91C2E9, 0x208771F6, 0x304EE204, 0x1E004673, 0xF3AC22F9, 0xA8561FEB, 0xDED13435,
        0xD03E7513, 0xDAE66BC2, 0x01C20BE1, 0x46638997, 0xFB26CE62, 0x01F87FC3, 0xC0016099, 0x44429270,
        0xB04F4481, 0xF31B8AD7, 0x86DD7A46, 0x03E72091, 0x96A22589, 0x74DCB7D4, 0x12D0FC03, 0x474A16E8,
        0x2FF5717C, 0x54BDED92, 0x783A9487, 0xE767978C, 0x3052D5CD, 0x16ECA191, 0x8EAF6D15,
    };
    std::vector<uint32_t> y(55 + count);   // y[n + 54] is output n
    for (int i = 0; i < 55; i++) y[54 - i] = seed[i];
    for (int n = 1; n <= count; n++) y[n + 54] = y[n - 55 + 54] + y[n - 24 + 54];
    return std::vector<uint32_t>(y.begin() + 55, y.end());   // outputs 1 .. count
}

// The generator state is global and moves on with every call: the keys are
// generated once per process, before anything else draws from it.
void ensureGeneratedKeys() {
    static bool generated = false;
    if (generated) return;
    buildHighBit16();
    generateKeys();
    generated = true;
}

// Key-file position n (0..767) to its entry in the key table.
uint64_t& keyAt(int n) { return zobristKeys.key[n % 2 == 0 ? White : Black][(n / 2) % 6][n / 12]; }

TEST(KeysTest, GeneratedKeysFollowTheGeneratorInFileOrder) {
    ensureGeneratedKeys();
    std::vector<uint32_t> out = referenceOutputs(1536);
    // First key: White pawn on a8 from outputs 1 (low) and 2 (high).
    EXPECT_EQ(zobristKeys.key[White][0][0], (uint64_t)out[0] | (uint64_t)out[1] << 32);
    // Last key: Black king on h1 from outputs 1535 and 1536.
    EXPECT_EQ(zobristKeys.key[Black][5][63], (uint64_t)out[1534] | (uint64_t)out[1535] << 32);
    for (int n = 0; n < 768; n++)
        ASSERT_EQ(keyAt(n), (uint64_t)out[2 * n] | (uint64_t)out[2 * n + 1] << 32) << "key " << n;
}

// Runs each test in a fresh scratch directory that is also the book directory.
class KeyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGeneratedKeys();
        saved = zobristKeys;
        char pattern[] = "/tmp/orvek-keys-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        ASSERT_NE(getcwd(previousDirectory, sizeof previousDirectory), nullptr);
        ASSERT_EQ(chdir(directory.c_str()), 0);
        snprintf(bookDirectory, sizeof bookDirectory, "%s", directory.c_str());
    }
    void TearDown() override {
        zobristKeys = saved;
        bookDirectory[0] = 0;
        remove((directory + "/bookc.bin").c_str());
        EXPECT_EQ(chdir(previousDirectory), 0);
        rmdir(directory.c_str());
    }
    long fileSize(const char* name) {
        FILE* file = fopen(name, "rb");
        if (!file) return -1;
        fseek(file, 0, SEEK_END);
        long size = ftell(file);
        fclose(file);
        return size;
    }
    // Rewrites bookc.bin as the first `size` bytes of the saved key file,
    // padded with zero bytes when size is longer.
    void resizeKeyFile(long size) {
        std::vector<unsigned char> bytes(keyFileSize);
        FILE* file = fopen("bookc.bin", "rb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        fclose(file);
        bytes.resize(size, 0);
        file = fopen("bookc.bin", "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        fclose(file);
    }

    ZobristKeys saved;
    std::string directory;
    char previousDirectory[4096];
};

TEST_F(KeyFileTest, SaveThenLoadGivesTheKeysBackBitForBit) {
    ASSERT_EQ(saveKeyFile(), 1);
    EXPECT_EQ(fileSize("bookc.bin"), keyFileSize);
    memset(&zobristKeys, 0, sizeof zobristKeys);
    ASSERT_EQ(loadKeyFile(bookPath("bookc.bin")), 1);
    EXPECT_EQ(memcmp(&zobristKeys, &saved, sizeof zobristKeys), 0);
}

TEST_F(KeyFileTest, FileIsLittleEndianInSquareTypeColourOrder) {
    ASSERT_EQ(saveKeyFile(), 1);
    FILE* file = fopen("bookc.bin", "rb");
    ASSERT_NE(file, nullptr);
    unsigned char bytes[keyFileSize];
    ASSERT_EQ(fread(bytes, 1, sizeof bytes, file), sizeof bytes);
    fclose(file);
    // Black rook on e4 (square 36): offset 96 * 36 + 16 * 3 + 8.
    uint64_t key = 0;
    for (int i = 7; i >= 0; i--) key = key << 8 | bytes[96 * 36 + 16 * 3 + 8 + i];
    EXPECT_EQ(key, zobristKeys.key[Black][3][36]);
}

TEST_F(KeyFileTest, MissingFileIsReportedAsNotLoaded) {
    memset(&zobristKeys, 0, sizeof zobristKeys);
    EXPECT_EQ(loadKeyFile(bookPath("bookc.bin")), 0);
}

TEST_F(KeyFileTest, LongerFileLoadsItsFirst6144Bytes) {
    ASSERT_EQ(saveKeyFile(), 1);
    resizeKeyFile(6150);
    memset(&zobristKeys, 0, sizeof zobristKeys);
    ASSERT_EQ(loadKeyFile(bookPath("bookc.bin")), 1);
    EXPECT_EQ(memcmp(&zobristKeys, &saved, sizeof zobristKeys), 0);
}

TEST_F(KeyFileTest, ShortFileEndsTheProgramWithStatusOne) {
    ASSERT_EQ(saveKeyFile(), 1);
    resizeKeyFile(6143);
    EXPECT_EXIT(loadKeyFile(bookPath("bookc.bin")), ::testing::ExitedWithCode(1), "");
}

// Plays coordinate moves from the start position, White first; the moves
// here are plain pawn and king moves.
void play(std::initializer_list<const char*> moves) {
    int side = White;
    for (const char* text : moves) {
        int from = ('8' - text[1]) * 8 + (text[0] - 'a');
        int to = ('8' - text[3]) * 8 + (text[2] - 'a');
        Move m = buildMove(from, to, std::abs(position.board[from]));
        makeMove(1, MoveEntry{m, 0}, side);
        side ^= 1;
    }
}

TEST(KeysTest, PositionKeyIgnoresCastlingRights) {
    ensureGeneratedKeys();
    resetPosition();
    setupPosition();
    play({"e2e4", "e7e5"});
    uint64_t afterPawns = position.hashKey;
    int8_t rightsAfterPawns = position.castleFlags;
    play({"e1e2", "e8e7", "e2e1", "e7e8"});
    EXPECT_EQ(position.hashKey, afterPawns);
    EXPECT_EQ(rightsAfterPawns, 0);
    EXPECT_EQ(position.castleFlags, 15);
}

}  // namespace
