#include "eval/evalcache.h"

#include <cstring>

#include "board/position.h"
#include "eval/counters.h"
#include "eval/eval.h"
#include "eval/net.h"

void clearEvalCache(EvalCache& cache) { memset(cache.slots, 0, sizeof cache.slots); }

namespace {

// The slot of `key`, and whether it holds the key's score.
EvalCache::Slot& slotOf(EvalCache& cache, uint64_t key, bool* hit) {
    EvalCache::Slot& slot = cache.slots[key & (EvalCache::slotCount - 1)];
    *hit = slot.filled && slot.key == key;
    return slot;
}

}  // namespace

int cachedEvaluateFull(EvalCache& cache) {
    bool hit;
    EvalCache::Slot& slot = slotOf(cache, position.hashKey, &hit);
    if (hit) {
        countEvaluation();
        return slot.score;
    }
    int score = evaluateFull();
    slot = {position.hashKey, score, 1};
    return score;
}

int cachedNetEvaluate(EvalCache& cache, const NetSums& near, NetSums& sums, int side) {
    // The network reads the side to move, which the position's key leaves out.
    uint64_t key = position.hashKey ^ (side == White ? 0 : 0x9e3779b97f4a7c15ull);
    bool hit;
    EvalCache::Slot& slot = slotOf(cache, key, &hit);
    if (hit) {
        countEvaluation();
        return slot.score;
    }
    netSumsOf(near, sums);
    int score = netScoreOf(sums, side);
    slot = {key, score, 1};
    return score;
}
