// The weight sets: the hand-set classic weights, the field list and the
// choice of the active set.
#include "eval/weights.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "eval/pawncache.h"

const WeightField weightFields[] = {
    {"material", 5},     {"pawnEnding", 1},    {"exchangeUrge", 1},   {"piecesOverPawns", 1},
    {"kingMiddle", 64},  {"kingEnd", 64},      {"shelterOwn", 4},     {"shelterEnemy", 4},
    {"kingOpenFile", 1}, {"fianchettoHole", 1}, {"pawnSquare", 64},   {"doubledPawn", 1},
    {"isolatedPawn", 1}, {"backwardPawn", 1},  {"passedPawn", 8},     {"eightPawns", 1},
    {"bishopPair", 9},   {"bishopSquare", 64}, {"knightSquare", 64},  {"bishopMobility", 1},
    {"bishopPawnColour", 1}, {"outpost", 3},   {"rookHalfOpen", 1},   {"rookOpen", 1},
    {"rookSeventh", 1},  {"knightMobility", 2}, {"rookMobility", 2},  {"queenMobility", 2},
    {"pawnThreat", 2},   {"minorThreat", 2},   {"rookThreat", 2},     {"hangingThreat", 2},
    {"passerRace", 3},   {"pushThreat", 2},    {"passerEnding", 8},   {"materialEnding", 4},
};
const int weightFieldCount = (int)(sizeof weightFields / sizeof weightFields[0]);

const EvalWeights classicWeights = {
    {100, 320, 330, 500, 900},   // material
    50,                          // pawnEnding
    5,                           // exchangeUrge
    30,                          // piecesOverPawns
    // kingMiddle: the king belongs behind its pawns, best tucked into a
    // corner after castling; every step up the board costs.
    {
        -40, -40, -40, -40, -40, -40, -40, -40,
        -40, -40, -40, -40, -40, -40, -40, -40,
        -40, -40, -40, -40, -40, -40, -40, -40,
        -40, -40, -40, -40, -40, -40, -40, -40,
        -40, -40, -40, -40, -40, -40, -40, -40,
        -40, -40, -40, -40, -40, -40, -40, -40,
        -20, -20, -20, -20, -20, -20, -20, -20,
          0,  30,  20, -20,   0, -20,  30,  30,
    },
    // kingEnd: the king is a fighting piece and wants the centre.
    {
         0, 10, 20, 30, 30, 20, 10,  0,
        10, 20, 30, 40, 40, 30, 20, 10,
        20, 30, 40, 50, 50, 40, 30, 20,
        30, 40, 50, 60, 60, 50, 40, 30,
        30, 40, 50, 60, 60, 50, 40, 30,
        20, 30, 40, 50, 50, 40, 30, 20,
        10, 20, 30, 40, 40, 30, 20, 10,
         0, 10, 20, 30, 30, 20, 10,  0,
    },
    {0, -10, -20, -25},          // shelterOwn
    {-15, -10, -5, 0},           // shelterEnemy
    -10,                         // kingOpenFile
    -20,                         // fianchettoHole
    // pawnSquare: pawns gain as they advance, central ones most; the d- and
    // e-pawns are pushed out of their starting squares by a penalty.
    {
         0,  0,  0,   0,   0,  0,  0,  0,
         5, 10, 15,  20,  20, 15, 10,  5,
         4,  8, 12,  16,  16, 12,  8,  4,
         3,  6,  9,  10,  10,  9,  6,  3,
         2,  4,  6,   8,   8,  6,  4,  2,
         1,  2,  3, -20, -20,  3,  2,  1,
         0,  0,  0, -40, -40,  0,  0,  0,
         0,  0,  0,   0,   0,  0,  0,  0,
    },
    -10,                         // doubledPawn
    -20,                         // isolatedPawn
    -12,                         // backwardPawn
    {0, 10, 20, 30, 40, 50, 60, 70},   // passedPawn
    -20,                         // eightPawns
    // bishopPair: worth most in open positions, i.e. with few own pawns.
    {20, 20, 20, 20, 20, 18, 12, 8, 0},
    // bishopSquare, knightSquare: minor pieces prefer the centre and avoid
    // the rim; an undeveloped bishop (c1, f1) or knight (b1, g1) pays extra.
    {
        -10, -10, -10, -10, -10, -10, -10, -10,
        -10,   0,   0,   0,   0,   0,   0, -10,
        -10,   0,   5,   5,   5,   5,   0, -10,
        -10,   0,   5,  10,  10,   5,   0, -10,
        -10,   0,   5,  10,  10,   5,   0, -10,
        -10,   0,   5,   5,   5,   5,   0, -10,
        -10,   0,   0,   0,   0,   0,   0, -10,
        -10, -10, -20, -10, -10, -20, -10, -10,
    },
    {
        -10, -10, -10, -10, -10, -10, -10, -10,
        -10,   0,   0,   0,   0,   0,   0, -10,
        -10,   0,   5,   5,   5,   5,   0, -10,
        -10,   0,   5,  10,  10,   5,   0, -10,
        -10,   0,   5,  10,  10,   5,   0, -10,
        -10,   0,   5,   5,   5,   5,   0, -10,
        -10,   0,   0,   0,   0,   0,   0, -10,
        -10, -30, -10, -10, -10, -10, -30, -10,
    },
    1,                           // bishopMobility
    1,                           // bishopPawnColour
    {0, 6, 8},                   // outpost
    10,                          // rookHalfOpen
    15,                          // rookOpen
    20,                          // rookSeventh
    {4, 4},                      // knightMobility
    {2, 4},                      // rookMobility
    {1, 2},                      // queenMobility
    {50, 40},                    // pawnThreat
    {30, 30},                    // minorThreat
    {30, 30},                    // rookThreat
    {25, 20},                    // hangingThreat
    {20, -5, 60},                // passerRace
    {25, 20},                    // pushThreat
    {0, 0, 0, 0, 0, 0, 0, 0},    // passerEnding
    {0, 0, 0, 0},                // materialEnding
};

EvalWeights evalWeights = classicWeights;

const char* const weightSetNames[2] = {"classic", "tuned"};

namespace {

const char* activeName = "classic";

}  // namespace

const char* weightName(int index, char* buffer, int size) {
    for (int f = 0; f < weightFieldCount; ++f) {
        if (index < weightFields[f].count) {
            if (weightFields[f].count == 1) snprintf(buffer, (size_t)size, "%s", weightFields[f].name);
            else snprintf(buffer, (size_t)size, "%s[%d]", weightFields[f].name, index);
            return buffer;
        }
        index -= weightFields[f].count;
    }
    snprintf(buffer, (size_t)size, "?");
    return buffer;
}

const EvalWeights* findWeightSet(const char* name) {
    if (strcmp(name, weightSetNames[0]) == 0) return &classicWeights;
    if (strcmp(name, weightSetNames[1]) == 0) return &tunedWeights;
    return nullptr;
}

bool useWeightSet(const char* name) {
    const EvalWeights* set = findWeightSet(name);
    if (!set) return false;
    useWeights(*set);
    activeName = set == &classicWeights ? weightSetNames[0] : weightSetNames[1];
    return true;
}

void useWeights(const EvalWeights& weights) {
    evalWeights = weights;
    for (int t = Pawn; t <= Queen; ++t) scoreValue[t] = weights.material[t - 1];
    recountScoreMaterial();
    activeName = "custom";
    clearPawnCache();
}

const char* weightSetName() { return activeName; }

const char* defaultWeightSet(bool fullSearch) { return fullSearch ? weightSetNames[1] : weightSetNames[0]; }
