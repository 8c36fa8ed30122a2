// The engine's "bench" argument: the developer tool's benchmark, started
// before anything of the normal start-up (no log, book, banner or key file),
// so that it gives the same signature in any directory.
#include "frontend/benchrun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"
#include "search/bench.h"
#include "search/ttable.h"

namespace {

// A whole number from low to high, or 0.
int numberArgument(const char* text, int low, int high) {
    char* end;
    long value = strtol(text, &end, 10);
    if (end == text || *end || value < low || value > high) return 0;
    return (int)value;
}

int usage() {
    fprintf(stderr, "usage: orvek64 bench [DEPTH [HASH]]   (DEPTH 1..%d, default %d; HASH 1..%d MB, default %d)\n",
            maxSearchPly - 1, defaultBenchDepth, largestTableMb, defaultBenchTableMb);
    return 1;
}

}  // namespace

bool isBenchRun(int argc, char** argv) { return argc > 1 && strcmp(argv[1], "bench") == 0; }

int runBenchFromArguments(int argc, char** argv) {
    int depth = defaultBenchDepth, tableMb = defaultBenchTableMb;
    if (argc > 4) return usage();
    if (argc > 2 && !(depth = numberArgument(argv[2], 1, maxSearchPly - 1))) return usage();
    if (argc > 3 && !(tableMb = numberArgument(argv[3], 1, largestTableMb))) return usage();
    buildHighBit16();
    generateKeys();
    BenchResult result = runBench(depth, tableMb, printBenchLine);
    if (!result.ok) return 1;
    printf("time %lld ms\n", result.ms);
    printf("%lld nodes %lld nps\n", result.nodes, result.nps);
    fflush(stdout);
    return 0;
}
