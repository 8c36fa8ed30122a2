// Every weight the evaluation uses, in one record. The terms read the active
// set, evalWeights; the named sets are copied into it whole, so that a term
// costs one load from a fixed address, as a constant table would.
// The square tables are written from White's side with rank 8 first (entry s
// is the value on square s, a8 = 0 .. h1 = 63); Black reads mirror(s).
#pragma once

#include <cstdint>

struct EvalWeights {
    int32_t material[5];        // pawn, knight, bishop, rook, queen
    int32_t pawnEnding;         // more pawns when no piece is left
    int32_t exchangeUrge;       // per enemy piece, to the side with fewer pieces
    int32_t piecesOverPawns;    // more pieces for the same material
    int32_t kingMiddle[64];
    int32_t kingEnd[64];
    int32_t shelterOwn[4];      // own rearmost pawn on a shelter file: home, one up, further, none
    int32_t shelterEnemy[4];    // enemy pawn on that file: none, 3rd rank, 4th rank, further
    int32_t kingOpenFile;       // per pawnless file next to a central king
    int32_t fianchettoHole;     // b3/g3 pushed on the king's wing, no bishop left
    int32_t pawnSquare[64];
    int32_t doubledPawn;
    int32_t isolatedPawn;
    int32_t backwardPawn;
    int32_t passedPawn[8];      // by rows advanced from the own back rank
    int32_t eightPawns;         // no pawn traded yet
    int32_t bishopPair[9];      // by the side's own pawn count
    int32_t bishopSquare[64];
    int32_t knightSquare[64];
    int32_t bishopMobility;     // per square reached
    int32_t bishopPawnColour;   // per own pawn on a lone bishop's colour
    int32_t outpost[3];         // knight on an outpost, by supporting pawns
    int32_t rookHalfOpen;
    int32_t rookOpen;
    int32_t rookSeventh;
    // The full search's own terms (eval/fullterms.cpp), each a middle-game
    // and an ending value; the classic evaluation reads none of them.
    int32_t knightMobility[2];  // per square reached, counted from the mean
    int32_t rookMobility[2];
    int32_t queenMobility[2];
    int32_t pawnThreat[2];      // a pawn attacks a piece
    int32_t minorThreat[2];     // a knight or bishop attacks a rook or queen
    int32_t rookThreat[2];      // a rook attacks a queen
    int32_t hangingThreat[2];   // a man attacked and not defended
    int32_t passerRace[3];      // ending, passed pawn: per square of the enemy king from its stop
                                // square, per square of the own king, a free path
    int32_t pushThreat[2];      // a pawn's safe step would attack a piece
    int32_t passerEnding[8];    // ending, passed pawn by rows advanced, over passedPawn
    int32_t materialEnding[4];  // ending, knight, bishop, rook, queen, over material
};

// The record as a flat array: every field is a run of int32_t.
const int weightCount = (int)(sizeof(EvalWeights) / sizeof(int32_t));
inline int32_t* weightArray(EvalWeights& w) { return &w.material[0]; }
inline const int32_t* weightArray(const EvalWeights& w) { return &w.material[0]; }

// The fields in record order: name and number of entries.
struct WeightField {
    const char* name;
    int count;
};
extern const WeightField weightFields[];
extern const int weightFieldCount;
// "kingMiddle[12]" style name of entry i of the flat array.
const char* weightName(int index, char* buffer, int size);

extern EvalWeights evalWeights;            // the active set
extern const EvalWeights classicWeights;   // the hand-set weights, the default
extern const EvalWeights tunedWeights;     // fitted by the tuner (eval/tunedweights.cpp, doc/tuning.md)

// The named sets, "classic" and "tuned"; null for another name.
const EvalWeights* findWeightSet(const char* name);
// Makes the named set active and forgets the pawn cache, which holds values
// of the former set. False (and nothing changed) for an unknown name.
bool useWeightSet(const char* name);
// Makes `weights` active (the tuner's trial sets), clearing the pawn cache;
// its piece values become scoreValue and this thread's position is recounted
// (a search thread's position is copied from it).
void useWeights(const EvalWeights& weights);
const char* weightSetName();   // name of the active set ("custom" after useWeights)
extern const char* const weightSetNames[2];
// The set a search plays with when the user names none: the hand-set
// weights for the classic search, the tuned set for the full search
// (search/full/) until it has a set fitted for it. The one place that pairs
// the searches with sets: the front ends and the tool, which cannot share
// code above this level, both ask here.
const char* defaultWeightSet(bool fullSearch);
