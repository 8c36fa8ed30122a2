// The full search's network evaluation: 768 inputs per side (a man of either
// colour on a square, seen from that side: Black's view turns the board), a
// layer of netHidden sums per side clipped to [0, netOne] and squared, and
// the side to move's squares and then the other's weighted into one score.
// Fitted by tools/net/train.py to the positions of the engine's own games;
// the weights are in eval/netweights.cpp, written by that script.
#pragma once

#include <cstdint>

const int netInputs = 768;
const int netHidden = 128;
const int netOne = 255;          // the sums' fixed-point 1
const int netOutputOne = 64;     // the output weights' fixed-point 1
const int netScale = 400;        // centipawns of an output of 1

struct NetWeights {
    int16_t feature[netInputs][netHidden];
    int16_t featureBias[netHidden];
    int16_t output[2 * netHidden];
    int32_t outputBias;
};
extern const NetWeights netWeights;

// Input of a man (PieceCode c, nonzero) on square s as `side` sees it.
inline int netInput(int side, int c, int s) {
    int own = (c > 0) == (side == 1);
    int type = c > 0 ? c : -c;
    return ((own ? 0 : 6) + type - 1) * 64 + (side == 1 ? s : s ^ 56);
}

// The first layer's sums of one position for both sides, and the men they
// were summed for: another position's sums follow from them by the men that
// differ, which after a move or two are only a few.
struct NetSums {
    int16_t sums[2][netHidden];   // by side
    int8_t board[64];
    bool filled;
};

// The sums of `position` into `sums`, from `near` (the sums of any other
// position, or none when not filled). `near` and `sums` may be one record.
void netSumsOf(const NetSums& near, NetSums& sums);
// The score of `sums` with `side` to move, from White's side in
// centipawns. Counts as evaluate() does.
int netScoreOf(const NetSums& sums, int side);
// The same from the men alone.
int netEvaluate(int side);

// The full search evaluates with the network when set, with evaluateFull()
// and the active weight set otherwise. The front ends and the tool set it
// with the search profile and the user's choice of weights.
extern bool netEvaluation;
// The full search's score of `position` with `side` to move, from White's
// side: netEvaluate(side) or evaluateFull(), as netEvaluation says.
int fullEvaluation(int side);
