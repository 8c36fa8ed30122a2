// The tests every node of both searches makes: whether the search must end,
// and the poll every 256 nodes. Inline: they are the searches' most
// frequent calls.
#pragma once

#include <cstdint>

#include "eval/counters.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/timecontrol.h"

// The search under way must end: stopped, out of time (analysis has no
// clock), or the helpers are called back.
inline bool searchMustStop() {
    return stopRequested || (timeUp && !thinkLimits.analysis) || helpersStop.load(std::memory_order_relaxed);
}

// Every 256 nodes of this thread's count, pollSearchNow().
inline void pollSearch() {
    if (((uint32_t)searchStats.nodeCount & 255) == 255) pollSearchNow();
}
