// Square maps, slider lookups, step tables, rays, directions, the bit scan
// and the derived fields that setupPosition builds from the mailbox board.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"

namespace {

// Square numbers of the named squares used below.
const int a8 = 0, b8 = 1, c8 = 2, h8 = 7, a7 = 8, b7 = 9, h7 = 15, b6 = 17, c5 = 26;
const int e8 = 4, e5 = 28, e6 = 20, e7 = 12, a4 = 32, d4 = 35, e4 = 36, a3 = 40, a2 = 48;
const int a1 = 56, b1 = 57, c1 = 58, e1 = 60, h1 = 63, f3 = 45;

// The cast comes before the shift, so squares 32 to 63 land in a 64-bit word; s must lie in 0..63.
Bitboard bit(int s) { return Bitboard(1) << s; }

Bitboard squares(std::initializer_list<int> list) {
    Bitboard b = 0;
    for (int s : list) b |= bit(s);
    return b;
}

// The tables and the position are global, so each test sets up the board it needs before it reads
// derived fields.
class TablesTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite; the bit scan table and the hash keys then
    // serve all the tests.
    static void SetUpTestSuite() {
        buildHighBit16();
        generateKeys();
    }
    // An otherwise empty board with a White pawn on each given square: only
    // the occupancy matters to the slider lookups.
    static void setupOccupancy(Bitboard occupied) {
        // The loop below writes only the occupied squares, so men left by an earlier board must be
        // cleared first.
        clearPosition();
        for (int s = 0; s < 64; s++)
            if (occupied & bit(s)) position.board[s] = Pawn;
        // Must follow the writes to the mailbox, because the occupancy words are derived from it.
        setupPosition();
    }
};

// One expected lookup, map[square] == expected; the name serves only the failure message.
struct MapCase {
    const int32_t* map;
    const char* name;
    int square;
    int expected;
};

TEST_F(TablesTest, MapsPlaceTheNamedSquares) {
    // The diagonal maps number squares diagonal by diagonal from a corner. The seven diagonals
    // before the longest hold 1+2+...+7 = 28 squares, so the longest takes numbers 28 to 35. Shift
    // gives the number where a square's diagonal starts and Index its place on it: for h8, 28 + 7
    // = 35, the value a1h8Map holds.
    const MapCase cases[] = {
        {rot90Map, "rot90Map", a8, 56},  {rot90Map, "rot90Map", h8, 0},   {rot90Map, "rot90Map", a1, 63},
        {a1h8Map, "a1h8Map", a8, 0},     {a1h8Map, "a1h8Map", a7, 1},     {a1h8Map, "a1h8Map", b8, 2},
        {a1h8Map, "a1h8Map", a1, 28},    {a1h8Map, "a1h8Map", h8, 35},    {a1h8Map, "a1h8Map", h1, 63},
        {a8h1Map, "a8h1Map", h8, 0},     {a8h1Map, "a8h1Map", 6, 1},      {a8h1Map, "a8h1Map", h7, 2},
        {a8h1Map, "a8h1Map", a8, 28},    {a8h1Map, "a8h1Map", h1, 35},    {a8h1Map, "a8h1Map", a1, 63},
        {a1h8Shift, "a1h8Shift", h8, 28}, {a1h8Index, "a1h8Index", h8, 7}, {a8h1Shift, "a8h1Shift", a8, 28},
        {a8h1Index, "a8h1Index", b7, 1},
    };
    for (const MapCase& c : cases) EXPECT_EQ(c.map[c.square], c.expected) << c.name << "[" << c.square << "]";
}

TEST_F(TablesTest, MapsArePermutationsWithTheirInverses) {
    struct Pair { const int32_t* map; const int32_t* inverse; };
    for (Pair pair : {Pair{rot90Map, rot90Inverse}, Pair{a1h8Map, a1h8Inverse}, Pair{a8h1Map, a8h1Inverse}}) {
        Bitboard seen = 0;
        for (int s = 0; s < 64; s++) {
            seen |= bit(pair.map[s]);
            EXPECT_EQ(pair.inverse[pair.map[s]], s);
        }
        // Sixty-four values fill all 64 bits only if none repeats; a duplicate would leave a gap
        // here.
        EXPECT_EQ(seen, ~Bitboard(0));
    }
}

TEST_F(TablesTest, RookOnA1StopsAtTheFirstManOnRankAndFile) {
    setupOccupancy(squares({a1, a4, c1}));
    // The first man met is itself attacked, whatever its colour, and nothing behind it is: c1 is
    // in the set and d1 is not. The slider's own square is left out although it is occupied.
    EXPECT_EQ(rankAttacksFrom(a1), squares({b1, c1}));
    EXPECT_EQ(fileAttacksFrom(a1), squares({a2, a3, a4}));
}

TEST_F(TablesTest, BishopOnD4) {
    setupOccupancy(squares({d4}));
    // The a1-h8 diagonal gives 7 squares besides d4 and the a7-g1 diagonal gives 6.
    EXPECT_EQ(__builtin_popcountll(bishopAttacksFrom(d4)), 13);
    setupOccupancy(squares({d4, b6}));
    EXPECT_EQ(diagA8H1AttacksFrom(d4), squares({c5, b6, 44, 53, 62}));  // c5 b6 | e3 f2 g1
    EXPECT_FALSE(bishopAttacksFrom(d4) & bit(a7));
}

TEST_F(TablesTest, DiagonalsOfLengthOneAttackNothing) {
    // These men stand next to the corners on the long diagonals, so a lookup that mixed up the two
    // directions would show attacks here.
    setupOccupancy(squares({b7, 14, 49, 54}));
    EXPECT_EQ(diagA1H8AttacksFrom(a8), 0u);
    EXPECT_EQ(diagA8H1AttacksFrom(h8), 0u);
    EXPECT_EQ(diagA1H8AttacksFrom(h1), 0u);
    EXPECT_EQ(diagA8H1AttacksFrom(a1), 0u);
}

// Attacks by walking the board square by square, for comparison.
Bitboard walkedAttacks(int s, Bitboard occupied, const std::vector<std::pair<int, int>>& steps) {
    // Squares are numbered row * 8 + file with row 0 at the eighth rank, so a positive dr walks
    // towards White's side.
    Bitboard result = 0;
    for (auto [df, dr] : steps) {
        int f = fileOf(s) + df, r = rowOf(s) + dr;
        while (f >= 0 && f < 8 && r >= 0 && r < 8) {
            result |= bit(r * 8 + f);
            // Tested after the square is added, so that the blocker counts as attacked.
            if (occupied & bit(r * 8 + f)) break;
            f += df;
            r += dr;
        }
    }
    return result;
}

TEST_F(TablesTest, SliderLookupsMatchAWalkOnManyBoards) {
    const std::vector<std::pair<int, int>> rookSteps = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const std::vector<std::pair<int, int>> bishopSteps = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    // A fixed seed gives the same boards on each run; it must not be zero, since xorshift would
    // then stay at zero.
    uint64_t seed = 0x9E3779B97F4A7C15ULL;
    for (int board = 0; board < 60; board++) {
        // xorshift; every third board sparse, to reach long open lines.
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        // ANDing three shifted copies keeps roughly one bit in eight, and the shift by 23 leaves
        // squares 41 to 63 empty.
        Bitboard occupied = board % 3 == 0 ? seed & (seed >> 11) & (seed >> 23) : seed;
        setupOccupancy(occupied);
        // Occupied and empty squares alike are tried, since the lookups depend on the occupancy
        // and not on which piece stands on s.
        for (int s = 0; s < 64; s++) {
            ASSERT_EQ(rookAttacksFrom(s), walkedAttacks(s, occupied, rookSteps)) << "square " << s;
            ASSERT_EQ(bishopAttacksFrom(s), walkedAttacks(s, occupied, bishopSteps)) << "square " << s;
        }
    }
}

TEST_F(TablesTest, StepTables) {
    setupOccupancy(0);
    EXPECT_EQ(position.knightAttacks[a8], squares({b6, 10}));
    EXPECT_EQ(__builtin_popcountll(position.knightAttacks[d4]), 8);
    EXPECT_EQ(position.kingAttacks[h1], squares({h1 - 1, h1 - 8, h1 - 9}));
    EXPECT_EQ(position.whitePawnAttacks[e4], squares({27, 29}));   // d5, f5
    // Edge files must not wrap: from a2 (48) the step -7 reaches b3 (41), while -9 would give 39,
    // which is h4 on the far side.
    EXPECT_EQ(position.whitePawnAttacks[a2], squares({41}));       // b3
    EXPECT_EQ(position.whitePawnAttacks[e8], 0u);
    EXPECT_EQ(position.blackPawnAttacks[e5], squares({35, 37}));   // d4, f4
    EXPECT_EQ(position.blackPawnAttacks[h7], squares({22}));       // g6
    EXPECT_EQ(position.blackPawnAttacks[e1], 0u);
}

TEST_F(TablesTest, Rays) {
    setupOccupancy(0);
    // A ray leaves out its starting square and runs to the edge, so it is empty when the start
    // already lies on that edge.
    EXPECT_EQ(position.rays[RayWest][b7], squares({a7}));
    EXPECT_EQ(position.rays[RayEast][h1], 0u);
    EXPECT_EQ(position.rays[RayNorth][e4], squares({e5, e6, e7, e8}));
    EXPECT_EQ(position.rays[RaySouthEast][h7], 0u);
    EXPECT_EQ(position.rays[RayNorthEast][a1], squares({49, 42, d4, e5, 21, 14, h8}));
    EXPECT_EQ(position.rays[RaySouthWest][h8], squares({14, 21, 28, 35, 42, 49, a1}));
}

TEST_F(TablesTest, Directions) {
    setupOccupancy(0);
    // The entry is the single step that leads from the first square towards the second: e1 (60) to
    // e8 (4) goes by -8. Swapping the squares flips the sign, and 0 means that they share no line
    // or are the same square.
    EXPECT_EQ(position.direction[e1][e8], -8);
    EXPECT_EQ(position.direction[a1][h8], -7);
    EXPECT_EQ(position.direction[h8][a1], 7);
    EXPECT_EQ(position.direction[e1][f3], 0);
    EXPECT_EQ(position.direction[e4][e4], 0);
    EXPECT_EQ(position.direction[a8][h1], 9);
    EXPECT_EQ(position.direction[h1][a1], -1);
}

// Lists the squares in the order bitScan yields them. Clearing each found bit ends the loop, and
// bitScan is not called on an empty word.
std::vector<int> scanOrder(Bitboard b) {
    std::vector<int> order;
    while (b) {
        int s = bitScan(b);
        order.push_back(s);
        b &= ~squareMask[s];
    }
    return order;
}

TEST_F(TablesTest, BitScanVisitsGroupByGroupHighestFirst) {
    setupOccupancy(0);
    // The groups of 16 squares come in the order 32-47, 48-63, 0-15, 16-31, each from its highest
    // square down. Hence 40 and 33 precede 50, and 5 comes last.
    EXPECT_EQ(scanOrder(squares({5, 33, 40, 50})), (std::vector<int>{40, 33, 50, 5}));
    EXPECT_EQ(bitScan(bit(h1)), 63);
    EXPECT_EQ(bitScan(bit(a8)), 0);
    EXPECT_EQ(scanOrder(squares({16, 31, 0, 15, 48, 63, 32, 47})), (std::vector<int>{47, 32, 63, 48, 15, 0, 31, 16}));
    // The step of 97 samples the table. For x = 98 the builtin counts 25 leading zeros, giving 31
    // - 25 = 6, the bit worth 64. Zero is checked apart because __builtin_clz is undefined for it.
    for (int x = 1; x < 65536; x += 97) EXPECT_EQ(highBit16[x], 31 - __builtin_clz((unsigned)x)) << x;
    EXPECT_EQ(highBit16[0], 0);
}

// Both ways of counting agree with a plain count, on edges and on mixed words.
TEST_F(TablesTest, PopCountWithAndWithoutTheProcessorInstruction) {
    std::vector<Bitboard> boards = {0, ~0ull, 1, 1ull << 63, 0x8000000080000000ull, 0xAAAAAAAAAAAAAAAAull,
                                    0x00000000FFFFFFFFull, 0xFFFFFFFF00000000ull};
    Bitboard x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 200; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        boards.push_back(x);
        boards.push_back(x & (x >> 3));   // sparser
    }
    for (Bitboard b : boards) {
        int plain = 0;
        for (int s = 0; s < 64; ++s) plain += (int)((b >> s) & 1);
        EXPECT_EQ(popCountInWord(b), plain) << std::hex << b;
        EXPECT_EQ(popCount(b), plain) << std::hex << b;
#ifdef ORVEK_POPCNT_INSTRUCTION
        // The macro only says that the code was compiled in; the processor running the test may
        // still lack the instruction.
        if (hasPopCountInstruction) {
            EXPECT_EQ(popCountInstruction(b), plain) << std::hex << b;
        }
#endif
    }
}

TEST_F(TablesTest, StartPositionDerivedFields) {
    // Black is chosen so that the check after resetPosition can show that the side to move is left
    // alone.
    int32_t side = sideToMove = Black;
    resetPosition();
    EXPECT_EQ(sideToMove, side);
    setupPosition();
    const Position& p = position;
    // The king is not counted: 8 + 2 + 2 + 2 + 1 = 15, and 7 without the pawns.
    EXPECT_EQ(p.whiteTotalCount, 15);
    EXPECT_EQ(p.blackTotalCount, 15);
    EXPECT_EQ(p.whiteNonPawnCount, 7);
    EXPECT_EQ(p.blackNonPawnCount, 7);
    for (int i = 0; i < 5; i++) {
        static const int expected[5] = {8, 2, 2, 2, 1};
        EXPECT_EQ(p.whiteCount[i], expected[i]);
        EXPECT_EQ(p.blackCount[i], expected[i]);
    }
    EXPECT_EQ(p.whiteMaterial, 4000);
    EXPECT_EQ(p.blackMaterial, 4000);
    EXPECT_EQ(p.castleFlags, 0);
    EXPECT_EQ(p.ply, 0);
    EXPECT_EQ(p.occupied, 0xFFFF00000000FFFFULL);
    EXPECT_EQ(p.empty, ~p.occupied);
    EXPECT_EQ(p.whiteKingSquare, e1);
    EXPECT_EQ(p.blackKingSquare, e8);
    // -1 stands for no en passant square, as 0 is already a8.
    EXPECT_EQ(p.epSquareWhite[1], -1);
    EXPECT_EQ(p.epSquareBlack[1], -1);
    // White's men fill squares 48 to 63, a single scan group, so the scan runs from 63 down to 48.
    EXPECT_EQ(scanOrder(p.whiteOccupied).front(), 63);
    EXPECT_EQ(scanOrder(p.whiteOccupied).back(), 48);
    // sideToMove is global and would otherwise stay Black for the tests that follow.
    sideToMove = White;
}

TEST_F(TablesTest, StartHashKeyIsTheXorOfItsThirtyTwoMen) {
    resetPosition();
    setupPosition();
    uint64_t expected = 0;
    for (int s = 0; s < 64; s++) {
        int c = position.board[s];
        // Board codes are positive for White, negative for Black and 0 for empty; the magnitude
        // less one picks the piece's row of keys. Only men enter the sum, so side to move and
        // castling add nothing to the key here.
        if (c) expected ^= zobristKeys.key[c > 0 ? White : Black][std::abs(c) - 1][s];
    }
    EXPECT_EQ(position.hashKey, expected);
    // With keys left at zero both sides would be 0 and the comparison above would pass without
    // proving anything.
    EXPECT_NE(expected, 0u);
}

}  // namespace
