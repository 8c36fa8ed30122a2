// orvek-tool bench [DEPTH]: the fixed search benchmark (search/bench.h):
// the node count and best move of each position, then the total node count
// (the search's signature: any change of the search's behaviour changes it)
// and the speed. The classic search is taken at depth 7 by default, the full
// one (-search full) at depth 12.
#include <cstdio>
#include <cstdlib>

#include "board/position.h"
#include "search/bench.h"
#include "tools/tool.h"

int toolBench(int argc, char** argv) {
    int depth = argc > 0 ? atoi(argv[0]) : defaultBenchDepthOf(thinkLimits.profile);
    if (depth < 1 || depth >= maxSearchPly) {
        fprintf(stderr, "usage: orvek-tool bench [DEPTH]   (DEPTH 1..%d)\n", maxSearchPly - 1);
        return 2;
    }
    if (!toolSetup(nullptr)) return 1;
    BenchResult result = runBench(depth, defaultBenchTableMb, printBenchLine);
    if (!result.ok) return 1;
    printf("nodes %lld\n", result.nodes);
    printf("time %lld\n", result.ms);
    printf("nps %lld\n", result.nps);
    return 0;
}
