// Constant evaluation tables, written from White's side with rank 8 in the
// first row, so that entry s is the value for square s (0 = a8 .. 63 = h1).
// A Black man on s reads the entry of mirror(s).
#include "eval/eval.h"

// Middle game: the king belongs behind its pawns, best tucked into a corner
// after castling; every step up the board costs.
const int32_t kingMiddleTable[64] = {
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -20, -20, -20, -20, -20, -20, -20, -20,
      0,  30,  20, -20,   0, -20,  30,  30,
};

// Ending: the king is a fighting piece and wants the centre.
const int32_t kingEndTable[64] = {
     0, 10, 20, 30, 30, 20, 10,  0,
    10, 20, 30, 40, 40, 30, 20, 10,
    20, 30, 40, 50, 50, 40, 30, 20,
    30, 40, 50, 60, 60, 50, 40, 30,
    30, 40, 50, 60, 60, 50, 40, 30,
    20, 30, 40, 50, 50, 40, 30, 20,
    10, 20, 30, 40, 40, 30, 20, 10,
     0, 10, 20, 30, 30, 20, 10,  0,
};

// Pawns gain as they advance, central ones most; the d- and e-pawns are
// pushed out of their starting squares by a penalty.
const int32_t pawnSquareTable[64] = {
     0,  0,  0,   0,   0,  0,  0,  0,
     5, 10, 15,  20,  20, 15, 10,  5,
     4,  8, 12,  16,  16, 12,  8,  4,
     3,  6,  9,  10,  10,  9,  6,  3,
     2,  4,  6,   8,   8,  6,  4,  2,
     1,  2,  3, -20, -20,  3,  2,  1,
     0,  0,  0, -40, -40,  0,  0,  0,
     0,  0,  0,   0,   0,  0,  0,  0,
};

// Minor pieces prefer the centre and avoid the rim; an undeveloped bishop
// (c1, f1) or knight (b1, g1) pays extra.
const int32_t bishopSquareTable[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -10, -20, -10, -10, -20, -10, -10,
};

const int32_t knightSquareTable[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -30, -10, -10, -10, -10, -30, -10,
};

// The bishop pair is worth most in open positions, i.e. with few own pawns.
const int32_t bishopPairBonus[9] = {20, 20, 20, 20, 20, 18, 12, 8, 0};
