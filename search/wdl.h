// Win, draw and loss odds of a search score: a model fitted to game results
// (tools/wdlfit.cpp, data in tools/wdl/), read by the UCI info lines
// (UCI_ShowWDL) and by the game review's marks, accuracy and graph.
#pragma once

// The odds in per mille, from the side to move's point of view; they sum
// to 1000.
struct Wdl {
    int win, draw, loss;
};

// The model: the odds of a win are 1 / (1 + exp((a - score) / b)), those of
// a loss the same with -score, the draw the rest; a and b are linear in the
// game's phase (0 bare kings and pawns .. 1 all pieces on the board).
struct WdlModel {
    double a0, a1;   // a = a0 + a1 * phase: the score of even win and draw odds
    double b0, b1;   // b = b0 + b1 * phase: how fast the odds change with the score
};
extern const WdlModel wdlModel;

// The phase of the current position, 0..1, from the men other than pawns
// and kings (knight and bishop 1, rook 2, queen 4, out of 24).
double gamePhase();

// Win and loss probabilities (0..1) of `score` (centipawns, side to move;
// mates count as sure) at `phase` with `model`.
void wdlProbabilities(const WdlModel& model, int score, double phase, double* win, double* loss);
// The same in per mille, rounded so that the three sum to 1000.
Wdl wdlOf(int score, double phase);
// The expected game score of the side to move (win 1, draw 1/2), 0..1.
double expectedScore(int score, double phase);
