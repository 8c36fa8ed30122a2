// Evaluation weights fitted by "orvek-tool tune" (seed 1) to Stockfish 15.1's depth-6 search scores (100%) and the results of 16576 games,
// 224154 quiet positions of which 22049 held out: scaling K 0.9037, mean squared error
// training 0.061764 -> 0.060054, held out 0.062564 -> 0.061099. Generated: edit by tuning again.
// Kept at their start values: knightMobility,rookMobility,queenMobility,pawnThreat,minorThreat,rookThreat,hangingThreat,passerRace.
#include "eval/weights.h"

const EvalWeights tunedWeights = {
    // material
    {
         100,  402,  403,  659, 1320,
    },
    0,   // pawnEnding
    3,   // exchangeUrge
    -24,   // piecesOverPawns
    // kingMiddle
    {
         -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
         -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
         -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
         -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
         -40,  -40,  -40,  -40,  -40,  -40, -150,  -40,
         -40,  -35,  -32,  -80,  -61,  -21,  -13,  -73,
          71,   62,   45,  -20,   10,    5,   45,   40,
          21,  101,   67,  -34,   24,  -20,   57,   42,
    },
    // kingEnd
    {
           0,   10,   20,  150,  146,   64,  108,    0,
           1,  127,  113,  150,  147,   82,  102,  138,
         139,  150,  141,  103,  108,  150,  150,  114,
         136,  121,  127,  117,  108,   92,  106,   84,
          68,   90,   75,   94,   78,   80,   73,   46,
          68,   78,   74,   67,   72,   71,   73,   47,
         105,   71,   63,   46,   59,   63,   73,   53,
          59,   75,   64,   39,   38,   48,   64,   36,
    },
    // shelterOwn
    {
          10,    6,    5,  -30,
    },
    // shelterEnemy
    {
         -16,   -4,  -18,   -9,
    },
    -32,   // kingOpenFile
    -2,   // fianchettoHole
    // pawnSquare
    {
           0,    0,    0,    0,    0,    0,    0,    0,
          82,   46,   92,  110,   53,   87,   11,   92,
          72,   80,   63,   66,   57,  104,  120,   87,
          53,   49,   34,   42,   61,   56,   56,   44,
          19,   19,   31,   36,   36,   40,   33,   29,
           4,   11,    6,   -1,   17,   33,   29,   19,
          12,   10,   10,   16,   31,   46,   33,   14,
           0,    0,    0,    0,    0,    0,    0,    0,
    },
    -21,   // doubledPawn
    -25,   // isolatedPawn
    -9,   // backwardPawn
    // passedPawn
    {
           0,   17,   24,   32,   45,   79,  133,   70,
    },
    -60,   // eightPawns
    // bishopPair
    {
          20,   14,   28,   76,   52,   43,   26,    4,
         -19,
    },
    // bishopSquare
    {
         -13,   11,   10,   32,   18,    4,   52,  -72,
           2,    0,   27,   11,   26,   20,    7,    7,
           5,   34,   20,   17,   35,   54,   54,   35,
          26,   28,   29,   41,   35,   40,   19,   23,
          32,   20,    9,   32,   21,    6,    1,   15,
          -3,   25,    8,   21,   17,    2,    0,    3,
          -5,    6,   18,   -7,   -3,    7,   17,  -13,
         -23,   26,   -1,  -25,  -24,    4,   -2,  -58,
    },
    // knightSquare
    {
        -100,   18,   30,   48,   26,    3,  -10,  -10,
         -50,    3,   34,   54,   43,   22,    7,  -63,
           8,   30,   32,   67,   41,   62,   36,  -12,
         -10,   11,   21,   47,   20,   51,   30,   19,
         -25,   22,   16,   14,   17,   30,   29,   -3,
         -46,  -22,   -5,   26,   13,    9,    0,  -23,
         -50,  -39,  -28,  -10,   -7,   -6,  -18,  -29,
         -85,  -15,  -62,  -44,  -32,  -34,  -10, -100,
    },
    4,   // bishopMobility
    -7,   // bishopPawnColour
    // outpost
    {
          13,   13,   13,
    },
    21,   // rookHalfOpen
    31,   // rookOpen
    32,   // rookSeventh
    // knightMobility
    {
           4,    4,
    },
    // rookMobility
    {
           2,    4,
    },
    // queenMobility
    {
           1,    2,
    },
    // pawnThreat
    {
          50,   40,
    },
    // minorThreat
    {
          30,   30,
    },
    // rookThreat
    {
          30,   30,
    },
    // hangingThreat
    {
          25,   20,
    },
    // passerRace
    {
          20,   -5,   60,
    },
};
