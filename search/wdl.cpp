// The win/draw/loss model.
#include "search/wdl.h"

#include <algorithm>
#include <cmath>

#include "board/position.h"
#include "search/scores.h"

// Fitted by "orvek-tool wdlfit --depth 4 --every 2" to the games of
// tools/wdl/ (doc/review.md, "The odds").
const WdlModel wdlModel = {113.7, 23.6, 85.1, 105.8};

namespace {

// Below this the odds would overlap (a win and a loss both likelier than
// even) or turn with the score the wrong way.
const double smallestA = 1, smallestB = 1;

}  // namespace

double gamePhase() {
    int pieces = 0;
    for (const int8_t* count : {position.whiteCount, position.blackCount})
        pieces += count[1] + count[2] + 2 * count[3] + 4 * count[4];
    return std::min(pieces, 24) / 24.0;
}

void wdlProbabilities(const WdlModel& model, int score, double phase, double* win, double* loss) {
    if (score >= mateBound || score <= -mateBound) {
        *win = score > 0;
        *loss = score < 0;
        return;
    }
    double a = std::max(smallestA, model.a0 + model.a1 * phase);
    double b = std::max(smallestB, model.b0 + model.b1 * phase);
    *win = 1 / (1 + std::exp((a - score) / b));
    *loss = 1 / (1 + std::exp((a + score) / b));
}

Wdl wdlOf(int score, double phase) {
    double win, loss;
    wdlProbabilities(wdlModel, score, phase, &win, &loss);
    Wdl wdl;
    wdl.win = (int)std::lround(win * 1000);
    wdl.loss = (int)std::lround(loss * 1000);
    // Both rounded up near a certain result: the loss, the smaller there,
    // gives way (it stays non-increasing in the score).
    if (wdl.win + wdl.loss > 1000) wdl.loss = 1000 - wdl.win;
    wdl.draw = 1000 - wdl.win - wdl.loss;
    return wdl;
}

double expectedScore(int score, double phase) {
    double win, loss;
    wdlProbabilities(wdlModel, score, phase, &win, &loss);
    return win + (1 - win - loss) / 2;
}
