// The search's statistics record. It lives below the search because the
// evaluation counts itself in it: every evaluate() is a node as well.
#pragma once

#include <cstdint>

struct SearchStats {
    int32_t nodeCount;       // root moves, search and quiescence nodes, evaluations
    int32_t evalCount;
    int32_t ttHits;
    int32_t ttCollisions;
    int32_t refutationCount;
    int32_t pvsresearch;
};
extern thread_local SearchStats searchStats;   // each search thread counts its own

// One evaluation, counted as a node too. Counters wrap rather than overflow:
// a long analysis can pass 2^31 nodes.
inline void countEvaluation() {
    searchStats.evalCount = (int32_t)((uint32_t)searchStats.evalCount + 1u);
    searchStats.nodeCount = (int32_t)((uint32_t)searchStats.nodeCount + 1u);
}
