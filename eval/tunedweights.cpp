// Evaluation weights fitted by "orvek-tool tune" (seed 1) to Stockfish 15.1's depth-6 search scores (100%) and the results of 16570 games,
// 223127 quiet positions of which 21796 held out: scaling K 0.8611, mean squared error
// training 0.059035 -> 0.058469, held out 0.058741 -> 0.058278. Generated: edit by tuning again.
// Kept at their start values: pawnThreat,minorThreat,rookThreat,hangingThreat,pushThreat.
#include "eval/weights.h"

const EvalWeights tunedWeights = {
    // material
    {
         100,  518,  503,  681, 1444,
    },
    0,   // pawnEnding
    19,   // exchangeUrge
    -24,   // piecesOverPawns
    // kingMiddle
    {
         -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
         -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
         -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
         -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
         -40,  -40,  -40,  -40,  -40,  -40, -150,  -40,
         -40,  -35,  -32,  -80,  -30,  -28,  -48,  -70,
          60,   95,   22,    2,   22,  -11,   38,   22,
          28,   92,   61,  -20,   48,  -35,   49,   32,
    },
    // kingEnd
    {
           0,   10,   20,  150,  146,   64,  108,    0,
           1,  127,  113,  101,  131,   88,  150,  138,
         139,  150,  113,  124,  121,  150,  150,  117,
         108,  124,  135,  118,  112,   98,  107,   79,
          74,   91,   74,   87,   78,   70,   78,   33,
          41,   59,   68,   61,   69,   73,   66,   39,
          79,   63,   57,   45,   51,   61,   69,   58,
          47,   74,   68,   28,   36,   47,   62,   37,
    },
    // shelterOwn
    {
          10,    7,    2,  -30,
    },
    // shelterEnemy
    {
           2,   -6,    1,    7,
    },
    -36,   // kingOpenFile
    -2,   // fianchettoHole
    // pawnSquare
    {
           0,    0,    0,    0,    0,    0,    0,    0,
          78,   63,  106,  113,   72,   80,   63,  101,
          77,   87,   62,   81,   91,  114,  126,   93,
          56,   52,   40,   49,   71,   67,   62,   55,
          27,   24,   37,   41,   40,   46,   35,   35,
          11,   17,   12,    6,   23,   41,   34,   23,
          22,   16,   20,   32,   40,   59,   38,   21,
           0,    0,    0,    0,    0,    0,    0,    0,
    },
    -21,   // doubledPawn
    -27,   // isolatedPawn
    -9,   // backwardPawn
    // passedPawn
    {
           0,  -20,  -20,  -18,   28,  111,  191,   70,
    },
    -60,   // eightPawns
    // bishopPair
    {
          20,   14,   29,   75,   46,   43,   19,    3,
         -17,
    },
    // bishopSquare
    {
           9,  -15,   15,   21,    5,   34,   52,  -72,
         -14,  -11,   19,   16,   11,   18,   25,   -5,
          14,   52,    6,   22,   32,   50,   52,   48,
          28,   41,   33,   44,   40,   32,   36,   17,
          43,   20,   11,   29,   24,   15,   -3,   37,
          -4,   29,   17,   20,   16,   -4,    3,   -3,
          -7,    4,   23,   -7,   -3,    3,   13,   -3,
         -31,   34,    1,  -31,  -27,    2,    1,  -65,
    },
    // knightSquare
    {
        -100,   18,   32,   48,   26,    3,  -10,  -10,
         -32,   11,   24,   46,   47,   20,    7,  -63,
          -1,    4,   13,   47,   37,   74,   25,   58,
           2,   15,   13,   50,    5,   49,   43,   26,
         -19,    2,   14,   13,   16,   40,   40,    6,
         -43,  -27,  -10,    9,   11,    1,   -8,  -21,
         -64,  -34,  -28,  -12,   -7,  -12,  -28,  -28,
         -85,  -17,  -59,  -28,  -27,  -33,  -14, -100,
    },
    5,   // bishopMobility
    -9,   // bishopPawnColour
    // outpost
    {
           6,    2,   13,
    },
    16,   // rookHalfOpen
    23,   // rookOpen
    29,   // rookSeventh
    // knightMobility
    {
           8,   10,
    },
    // rookMobility
    {
           5,    6,
    },
    // queenMobility
    {
           2,    9,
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
          73,  -42,  125,
    },
    // pushThreat
    {
          25,   20,
    },
    // passerEnding
    {
           0,   77,   85,   86,   32,  -36,  -30,    0,
    },
    // materialEnding
    {
         -25,   -2,  200,  200,
    },
};
