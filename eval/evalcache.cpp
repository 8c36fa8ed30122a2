/*
 * Serves full evaluations from a direct-mapped table, where a miss overwrites its slot.
 */
#include "eval/evalcache.h"

#include <cstring>

#include "board/position.h"
#include "eval/counters.h"
#include "eval/eval.h"

void clearEvalCache(EvalCache& cache) { memset(cache.slots, 0, sizeof cache.slots); }

int cachedEvaluateFull(EvalCache& cache) {
    uint64_t key = position.hashKey;
    EvalCache::Slot& slot = cache.slots[key & (EvalCache::slotCount - 1)];
    // Without filled, a cleared slot would match a hashKey of 0.
    if (slot.filled && slot.key == key) {
        // A miss is counted inside evaluate() instead.
        countEvaluation();
        return slot.score;
    }
    int score = evaluateFull();
    slot = {key, score, 1};
    return score;
}
