// The fixed search benchmark: the same positions, depth and table size for
// the developer tool's "bench" and the engine's own "bench" argument, so
// that both give the same node count (the search's signature).
#pragma once

#include <cstdint>

#include "search/think.h"

const int defaultBenchDepth = 7;
// The full search goes deeper in the same time: its signature is taken at
// this depth.
const int defaultFullBenchDepth = 12;
const int defaultBenchTableMb = 16;

// One searched position, reported as it ends.
struct BenchLine {
    int index;          // 1-based
    uint32_t nodes;
    char move[8];       // coordinate text, "none" without a move
    int score;
};

struct BenchResult {
    bool ok;            // false: a position or the table could not be set up
    long long nodes;
    long long ms;       // the searches only, not the set-ups between them
    long long nps;
};

// Searches every bench position to `depth`, each from an empty table of
// tableMb and a cleared search state, without book, clock, input, log or
// thinking output. The keys and tables must be the generated ones (the
// caller prepares them). onLine, when given, gets each position's result.
BenchResult runBench(int depth, int tableMb, void (*onLine)(const BenchLine& line));

// The depth of the signature of a search profile.
inline int defaultBenchDepthOf(SearchProfile profile) {
    return profile == FullSearch ? defaultFullBenchDepth : defaultBenchDepth;
}

// The usual line of a position: "%2d nodes %10u bestmove %-5s score %6d".
void printBenchLine(const BenchLine& line);
