// A cache of the full evaluation by the placement of the men, for one search
// thread: a search evaluates the same position again and again (each
// iteration, each re-search, the null move's reply), and a hit gives exactly
// what evaluateFull() would compute. Kept by the caller, who clears it
// whenever the weights may have changed.
#pragma once

#include <cstdint>

#include "eval/net.h"

struct EvalCache {
    struct Slot {
        uint64_t key;
        int32_t score;
        int32_t filled;
    };
    static const int slotCount = 1 << 14;
    Slot slots[slotCount];
};

void clearEvalCache(EvalCache& cache);
// evaluateFull() of `position`, from the cache when it holds it. Counts as
// evaluate() does, hit or not: an evaluation is a node either way.
int cachedEvaluateFull(EvalCache& cache);
// The network's score with `side` to move the same way; on a miss `sums`
// are made from `near` (eval/net.h netSumsOf).
int cachedNetEvaluate(EvalCache& cache, const NetSums& near, NetSums& sums, int side);
