// Bitboard tables and the rebuild of a position's derived fields.
//
// Besides `occupied`, the position keeps three rotated copies of it in which
// each file, each a1-h8 diagonal and each a8-h1 diagonal is a contiguous run
// of bits. The occupancy of the line through a square is then one shift and
// one mask away, and serves as the index of a precomputed attack table.
#include "board/tables.h"

#include <cstdlib>

#include "board/keys.h"

Bitboard squareMask[64];
uint8_t highBit16[65536];

#ifdef ORVEK_POPCNT_INSTRUCTION
// Set before main, while one thread runs; only read afterwards.
const bool hasPopCountInstruction = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
}();
#endif

// Files are bytes of occupiedRot90 (byte k = file 7 - k, bit j = row j).
// The a1-h8 diagonals (f + r constant) are stored in the order f + r = 0..14,
// each by increasing file; the a8-h1 diagonals (f - r constant) in the order
// f - r = 7..-7, each by increasing row.
const int32_t rot90Map[64] = {
    56, 48, 40, 32, 24, 16,  8,  0,
    57, 49, 41, 33, 25, 17,  9,  1,
    58, 50, 42, 34, 26, 18, 10,  2,
    59, 51, 43, 35, 27, 19, 11,  3,
    60, 52, 44, 36, 28, 20, 12,  4,
    61, 53, 45, 37, 29, 21, 13,  5,
    62, 54, 46, 38, 30, 22, 14,  6,
    63, 55, 47, 39, 31, 23, 15,  7,
};

const int32_t rot90Inverse[64] = {
     7, 15, 23, 31, 39, 47, 55, 63,
     6, 14, 22, 30, 38, 46, 54, 62,
     5, 13, 21, 29, 37, 45, 53, 61,
     4, 12, 20, 28, 36, 44, 52, 60,
     3, 11, 19, 27, 35, 43, 51, 59,
     2, 10, 18, 26, 34, 42, 50, 58,
     1,  9, 17, 25, 33, 41, 49, 57,
     0,  8, 16, 24, 32, 40, 48, 56,
};

const int32_t a1h8Map[64] = {
     0,  2,  5,  9, 14, 20, 27, 35,
     1,  4,  8, 13, 19, 26, 34, 42,
     3,  7, 12, 18, 25, 33, 41, 48,
     6, 11, 17, 24, 32, 40, 47, 53,
    10, 16, 23, 31, 39, 46, 52, 57,
    15, 22, 30, 38, 45, 51, 56, 60,
    21, 29, 37, 44, 50, 55, 59, 62,
    28, 36, 43, 49, 54, 58, 61, 63,
};

const int32_t a8h1Map[64] = {
    28, 21, 15, 10,  6,  3,  1,  0,
    36, 29, 22, 16, 11,  7,  4,  2,
    43, 37, 30, 23, 17, 12,  8,  5,
    49, 44, 38, 31, 24, 18, 13,  9,
    54, 50, 45, 39, 32, 25, 19, 14,
    58, 55, 51, 46, 40, 33, 26, 20,
    61, 59, 56, 52, 47, 41, 34, 27,
    63, 62, 60, 57, 53, 48, 42, 35,
};

const int32_t a1h8Length[64] = {
     1,  2,  3,  4,  5,  6,  7,  8,
     2,  3,  4,  5,  6,  7,  8,  7,
     3,  4,  5,  6,  7,  8,  7,  6,
     4,  5,  6,  7,  8,  7,  6,  5,
     5,  6,  7,  8,  7,  6,  5,  4,
     6,  7,  8,  7,  6,  5,  4,  3,
     7,  8,  7,  6,  5,  4,  3,  2,
     8,  7,  6,  5,  4,  3,  2,  1,
};

const int32_t a1h8Shift[64] = {
     0,  1,  3,  6, 10, 15, 21, 28,
     1,  3,  6, 10, 15, 21, 28, 36,
     3,  6, 10, 15, 21, 28, 36, 43,
     6, 10, 15, 21, 28, 36, 43, 49,
    10, 15, 21, 28, 36, 43, 49, 54,
    15, 21, 28, 36, 43, 49, 54, 58,
    21, 28, 36, 43, 49, 54, 58, 61,
    28, 36, 43, 49, 54, 58, 61, 63,
};

const int32_t a1h8Index[64] = {
     0,  1,  2,  3,  4,  5,  6,  7,
     0,  1,  2,  3,  4,  5,  6,  6,
     0,  1,  2,  3,  4,  5,  5,  5,
     0,  1,  2,  3,  4,  4,  4,  4,
     0,  1,  2,  3,  3,  3,  3,  3,
     0,  1,  2,  2,  2,  2,  2,  2,
     0,  1,  1,  1,  1,  1,  1,  1,
     0,  0,  0,  0,  0,  0,  0,  0,
};

const int32_t a1h8Inverse[64] = {
     0,  8,  1, 16,  9,  2, 24, 17,
    10,  3, 32, 25, 18, 11,  4, 40,
    33, 26, 19, 12,  5, 48, 41, 34,
    27, 20, 13,  6, 56, 49, 42, 35,
    28, 21, 14,  7, 57, 50, 43, 36,
    29, 22, 15, 58, 51, 44, 37, 30,
    23, 59, 52, 45, 38, 31, 60, 53,
    46, 39, 61, 54, 47, 62, 55, 63,
};

const int32_t a8h1Length[64] = {
     8,  7,  6,  5,  4,  3,  2,  1,
     7,  8,  7,  6,  5,  4,  3,  2,
     6,  7,  8,  7,  6,  5,  4,  3,
     5,  6,  7,  8,  7,  6,  5,  4,
     4,  5,  6,  7,  8,  7,  6,  5,
     3,  4,  5,  6,  7,  8,  7,  6,
     2,  3,  4,  5,  6,  7,  8,  7,
     1,  2,  3,  4,  5,  6,  7,  8,
};

const int32_t a8h1Shift[64] = {
    28, 21, 15, 10,  6,  3,  1,  0,
    36, 28, 21, 15, 10,  6,  3,  1,
    43, 36, 28, 21, 15, 10,  6,  3,
    49, 43, 36, 28, 21, 15, 10,  6,
    54, 49, 43, 36, 28, 21, 15, 10,
    58, 54, 49, 43, 36, 28, 21, 15,
    61, 58, 54, 49, 43, 36, 28, 21,
    63, 61, 58, 54, 49, 43, 36, 28,
};

const int32_t a8h1Index[64] = {
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  1,  1,  1,  1,  1,  1,  1,
     0,  1,  2,  2,  2,  2,  2,  2,
     0,  1,  2,  3,  3,  3,  3,  3,
     0,  1,  2,  3,  4,  4,  4,  4,
     0,  1,  2,  3,  4,  5,  5,  5,
     0,  1,  2,  3,  4,  5,  6,  6,
     0,  1,  2,  3,  4,  5,  6,  7,
};

const int32_t a8h1Inverse[64] = {
     7,  6, 15,  5, 14, 23,  4, 13,
    22, 31,  3, 12, 21, 30, 39,  2,
    11, 20, 29, 38, 47,  1, 10, 19,
    28, 37, 46, 55,  0,  9, 18, 27,
    36, 45, 54, 63,  8, 17, 26, 35,
    44, 53, 62, 16, 25, 34, 43, 52,
    61, 24, 33, 42, 51, 60, 32, 41,
    50, 59, 40, 49, 58, 48, 57, 56,
};

void buildHighBit16() {
    highBit16[0] = 0;
    for (int x = 1; x < 65536; x++) {
        int bit = 15;
        while (!(x & (1 << bit))) bit--;
        highBit16[x] = (uint8_t)bit;
    }
}

namespace {

// line[p][m]: positions reached from p on an 8-square line with occupancy m,
// in both directions up to and including the first occupied position.
uint8_t line[8][256];

void buildLineTable() {
    for (int p = 0; p < 8; p++)
        for (int m = 0; m < 256; m++) {
            int reach = 0;
            for (int q = p - 1; q >= 0; q--) {
                reach |= 1 << q;
                if (m & (1 << q)) break;
            }
            for (int q = p + 1; q < 8; q++) {
                reach |= 1 << q;
                if (m & (1 << q)) break;
            }
            line[p][m] = (uint8_t)reach;
        }
}

// Maps a bitboard in rotated coordinates back to squares.
Bitboard unrotate(Bitboard x, const int32_t* inverse) {
    Bitboard result = 0;
    while (x) {
        int b = bitScan(x);
        x &= ~squareMask[b];
        result |= squareMask[inverse[b]];
    }
    return result;
}

void placeMan(int s, int c) {
    Position& pos = position;
    Bitboard mask = squareMask[s];
    int type = c > 0 ? c : -c;
    pos.hashKey ^= pieceKey(c, s);
    if (c > 0) {
        static Bitboard* const whiteBoards[7] = {nullptr, &pos.whitePawns, &pos.whiteKnights,
            &pos.whiteBishops, &pos.whiteRooks, &pos.whiteQueens, &pos.whiteKing};
        *whiteBoards[type] |= mask;
        if (type == King) {
            pos.whiteKingSquare = s;
        } else {
            pos.whiteCount[type - 1]++;
            pos.whiteTotalCount++;
            if (type != Pawn) pos.whiteNonPawnCount++;
            pos.whiteMaterial += materialValue[type];
            pos.whiteScoreMaterial += scoreValue[type];
        }
        pos.whiteOccupied |= mask;
    } else {
        static Bitboard* const blackBoards[7] = {nullptr, &pos.blackPawns, &pos.blackKnights,
            &pos.blackBishops, &pos.blackRooks, &pos.blackQueens, &pos.blackKing};
        *blackBoards[type] |= mask;
        if (type == King) {
            pos.blackKingSquare = s;
        } else {
            pos.blackCount[type - 1]++;
            pos.blackTotalCount++;
            if (type != Pawn) pos.blackNonPawnCount++;
            pos.blackMaterial += materialValue[type];
            pos.blackScoreMaterial += scoreValue[type];
        }
        pos.blackOccupied |= mask;
    }
    pos.occupied |= mask;
    pos.occupiedRot90 |= squareMask[rot90Map[s]];
    pos.occupiedA1H8 |= squareMask[a1h8Map[s]];
    pos.occupiedA8H1 |= squareMask[a8h1Map[s]];
}

void buildStepTables() {
    Position& pos = position;
    for (int s = 0; s < 64; s++) {
        int f = s & 7;
        if (s >= 8) {
            if (f != 0) pos.whitePawnAttacks[s] |= squareMask[s - 9];
            if (f != 7) pos.whitePawnAttacks[s] |= squareMask[s - 7];
        }
        if (s <= 55) {
            if (f != 0) pos.blackPawnAttacks[s] |= squareMask[s + 7];
            if (f != 7) pos.blackPawnAttacks[s] |= squareMask[s + 9];
        }
    }
    static const int knightSteps[8] = {17, 15, 10, 6, -6, -10, -15, -17};
    static const int kingSteps[8] = {9, 8, 7, 1, -1, -7, -8, -9};
    for (int s = 0; s < 64; s++)
        for (int i = 0; i < 8; i++) {
            int t = s + knightSteps[i];
            if (t >= 0 && t <= 63 && abs(rowOf(s) - rowOf(t)) <= 2 && abs(fileOf(s) - fileOf(t)) <= 2)
                pos.knightAttacks[s] |= squareMask[t];
            t = s + kingSteps[i];
            if (t >= 0 && t <= 63 && abs(rowOf(s) - rowOf(t)) <= 1 && abs(fileOf(s) - fileOf(t)) <= 1)
                pos.kingAttacks[s] |= squareMask[t];
        }
}

void buildSlidingTables() {
    Position& pos = position;
    for (int r = 0; r < 8; r++)
        for (int p = 0; p < 8; p++)
            for (int m = 0; m < 256; m++) {
                Bitboard x = (Bitboard)line[p][m] << (8 * r);
                pos.rankAttacks[8 * r + p][m] = x;
                pos.fileAttacks[rot90Inverse[8 * r + p]][m] = unrotate(x, rot90Inverse);
            }
    // A diagonal is shorter than the byte its occupancy is read from: the
    // bits above it belong to other diagonals and never block it. Every byte
    // value has its entry (a copy of the entry of the diagonal's own bits),
    // so a lookup masks with 255 rather than with the diagonal's length.
    for (int s = 0; s < 64; s++) {
        int n = 1 << a8h1Length[s];
        for (int m = 0; m < n; m++) {
            Bitboard x = (Bitboard)(line[a8h1Index[s]][m] & (n - 1)) << a8h1Shift[s];
            pos.diagA8H1Attacks[s][m] = unrotate(x, a8h1Inverse);
        }
        for (int m = n; m < 256; m++) pos.diagA8H1Attacks[s][m] = pos.diagA8H1Attacks[s][m & (n - 1)];
        n = 1 << a1h8Length[s];
        for (int m = 0; m < n; m++) {
            Bitboard x = (Bitboard)(line[a1h8Index[s]][m] & (n - 1)) << a1h8Shift[s];
            pos.diagA1H8Attacks[s][m] = unrotate(x, a1h8Inverse);
        }
        for (int m = n; m < 256; m++) pos.diagA1H8Attacks[s][m] = pos.diagA1H8Attacks[s][m & (n - 1)];
    }
}

// Steps in the order of the rays table; a step that changes the file by one
// stops when it wraps around the board's edge.
void buildRays() {
    static const int steps[8] = {1, 7, 8, 9, -1, -7, -8, -9};
    static const int fileSteps[8] = {1, -1, 0, 1, -1, 1, 0, -1};
    for (int d = 0; d < 8; d++)
        for (int s = 0; s < 64; s++) {
            Bitboard ray = 0;
            int t = s, f = s & 7;
            for (;;) {
                t += steps[d];
                f += fileSteps[d];
                if (t < 0 || t > 63 || f < 0 || f > 7) break;
                ray |= squareMask[t];
            }
            position.rays[d][s] = ray;
        }
}

void buildDirections() {
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++) {
            int dr = rowOf(b) - rowOf(a), df = fileOf(b) - fileOf(a);
            int step;
            if (dr > 0) step = df > 0 ? 9 : df == 0 ? 8 : 7;
            else if (dr == 0) step = df > 0 ? 1 : df == 0 ? 0 : -1;
            else step = df > 0 ? -7 : df == 0 ? -8 : -9;
            if (df != 0 && dr != 0 && abs(df) != abs(dr)) step = 0;
            position.direction[a][b] = step;
        }
}

}  // namespace

void setupPosition() {
    Position& pos = position;
    for (int s = 0; s < 64; s++) squareMask[s] = (Bitboard)1 << s;
    for (int s = 0; s < 64; s++)
        if (pos.board[s]) placeMan(s, pos.board[s]);
    pos.rank6Mask = 0x0000000000FF0000ull;
    pos.empty = ~pos.occupied;
    pos.rank3Mask = 0x0000FF0000000000ull;
    buildStepTables();
    buildLineTable();
    buildSlidingTables();
    buildRays();
    buildDirections();
    pos.lightSquares = 0xAA55AA55AA55AA55ull;
    pos.darkSquares = 0x55AA55AA55AA55AAull;
}
