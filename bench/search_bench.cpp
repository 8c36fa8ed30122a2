// Speed of fixed-depth searches of three middlegames, each from an empty
// table, with one line (the plain search, as "orvek-tool bench" runs it) and
// with four (MultiPV 4): the time, the nodes of the three searches and the
// nodes per second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "board/fen.h"
#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"
#include "platform/log.h"
#include "search/stats.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

namespace {

const char* const middlegames[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
};
const int tableMb = 16;

bool prepare() {
    buildHighBit16();
    generateKeys();
    logFileName[0] = 0;   // no debug log
    return createTable(tableMb);
}

// range(0): lines (MultiPV), range(1): depth.
void searchLines(benchmark::State& state) {
    static bool ready = prepare();
    if (!ready) {
        state.SkipWithError("no memory for the table");
        return;
    }
    uint64_t nodes = 0;
    char error[256];
    for (auto _ : state) {
        for (const char* fen : middlegames) {
            state.PauseTiming();
            loadFen(fen, error);
            clearTable();
            clearSearchState();
            stopRequested = 0;
            thinkLimits = ThinkLimits{(int)state.range(1), false, false, false, true};
            thinkLimits.multiPv = (int32_t)state.range(0);
            state.ResumeTiming();
            think(sideToMove);
            nodes += (uint32_t)searchStats.nodeCount;
        }
    }
    state.counters["nodes"] = benchmark::Counter((double)nodes / (double)state.iterations());
    state.counters["nps"] = benchmark::Counter((double)nodes, benchmark::Counter::kIsRate);
}
BENCHMARK(searchLines)->ArgNames({"multipv", "depth"})->Args({1, 7})->Args({4, 7})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
