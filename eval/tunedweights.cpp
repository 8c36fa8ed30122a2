// Evaluation weights fitted by "orvek-tool tune" (seed 1) to Stockfish 15.1's depth-6 search scores (100%) and the results of 16567 games,
// 223460 quiet positions of which 21906 held out: scaling K 0.8972, mean squared error
// training 0.059708 -> 0.059120, held out 0.060454 -> 0.059955. Generated: edit by tuning again.
// Kept at their start values: pawnThreat,minorThreat,rookThreat,hangingThreat.
#include "eval/weights.h"

const EvalWeights tunedWeights = {
    // material
    {
         100,  452,  448,  722, 1438,
    },
    0,   // pawnEnding
    5,   // exchangeUrge
    -24,   // piecesOverPawns
    // kingMiddle
    {
         -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
         -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
         -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
         -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
         -40,  -40,  -40,  -40,  -40,  -40, -150,  -40,
         -40,  -35,  -32,  -80,  -16,  -33,  -24,  -62,
         107,   90,   22,   27,   32,    5,   44,   39,
          30,  107,   69,   12,   72,  -20,   60,   39,
    },
    // kingEnd
    {
           0,   10,   20,  150,  146,   64,  108,    0,
           1,  127,  113,  150,  114,   88,  115,  138,
         139,  150,  145,  119,  129,  150,  150,  107,
         144,  150,  115,  111,  111,  101,  120,   78,
          70,   97,   93,   93,   86,   84,   85,   37,
          78,   72,   74,   72,   77,   79,   77,   55,
          98,   77,   72,   52,   66,   74,   81,   69,
          57,   89,   86,   38,   52,   56,   75,   47,
    },
    // shelterOwn
    {
          10,    6,    4,  -30,
    },
    // shelterEnemy
    {
          -1,    0,   -1,   10,
    },
    -34,   // kingOpenFile
    8,   // fianchettoHole
    // pawnSquare
    {
           0,    0,    0,    0,    0,    0,    0,    0,
          81,   73,   87,  113,   87,   78,   56,   74,
          71,   88,   62,   84,   86,   96,  122,   85,
          54,   45,   35,   43,   65,   62,   58,   47,
          25,   20,   31,   36,   39,   47,   36,   33,
          10,   14,    9,    1,   19,   40,   36,   23,
          18,   11,   12,   23,   34,   55,   39,   21,
           0,    0,    0,    0,    0,    0,    0,    0,
    },
    -19,   // doubledPawn
    -27,   // isolatedPawn
    -9,   // backwardPawn
    // passedPawn
    {
           0,   20,   24,   36,   51,   92,  171,   70,
    },
    -60,   // eightPawns
    // bishopPair
    {
          20,   14,   56,   92,   52,   50,   24,    3,
         -20,
    },
    // bishopSquare
    {
          23,   20,   33,   24,   11,   -5,   52,  -72,
           5,   -4,   26,    3,   15,    1,    6,  -10,
          -1,   38,  -14,   24,   31,   36,   67,   36,
          24,   23,   31,   33,   33,   29,   20,   18,
          30,   17,    7,   25,   20,    7,   -5,   12,
          -8,   24,    7,   16,   14,   -1,   -7,   -1,
           1,    3,   19,   -9,   -5,   -2,   12,    1,
         -34,   30,    2,  -32,  -23,    2,  -14,  -41,
    },
    // knightSquare
    {
        -100,   18,   30,   48,   26,    3,  -10,  -10,
         -33,  -11,    1,   35,   43,   35,    7,  -63,
           6,    2,    5,   39,   54,   47,   10,   64,
         -21,   -3,    5,   41,    3,   29,   22,   26,
         -24,   10,    0,    4,   10,   23,   11,   -3,
         -46,  -30,  -10,    9,    2,   -2,   -7,  -21,
         -61,  -25,  -40,  -11,   -8,  -13,  -22,  -25,
         -85,  -12,  -63,  -40,  -26,  -26,  -14, -100,
    },
    5,   // bishopMobility
    -8,   // bishopPawnColour
    // outpost
    {
          11,   11,   13,
    },
    17,   // rookHalfOpen
    23,   // rookOpen
    26,   // rookSeventh
    // knightMobility
    {
           8,    8,
    },
    // rookMobility
    {
           5,    7,
    },
    // queenMobility
    {
           1,   10,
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
          70,  -44,   95,
    },
};
