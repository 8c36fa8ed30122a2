// Speed of the static evaluation over openings, middlegames and endings (the
// same set as "orvek-tool eval --speed", which gives the 32-bit figure).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "board/fen.h"
#include "board/keys.h"
#include "board/tables.h"
#include "eval/eval.h"
#include "tools/eval_samples.h"

namespace {

// One iteration evaluates one position; the position changes between
// batches only, so the timing is the evaluation's own.
void evaluatePosition(benchmark::State& state) {
    static bool ready = false;
    if (!ready) {
        buildHighBit16();
        generateKeys();
        ready = true;
    }
    char error[256];
    if (!loadFen(samplePositions[state.range(0)], error)) {
        state.SkipWithError(error);
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(evaluate());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(evaluatePosition)->DenseRange(0, sampleCount - 1);

}  // namespace

BENCHMARK_MAIN();
