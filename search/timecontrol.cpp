// Time budget per move, the one extension granted when the score drops, and
// the non-blocking look at standard input.
#include "search/timecontrol.h"

#include <algorithm>

#include "board/position.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/log.h"
#include "search/stats.h"
#include "search/think.h"
#include "search/threads.h"

std::atomic<int32_t> stopRequested{0};
int32_t searchStartCs;
int32_t timeBudget;
int32_t timeextension;
std::atomic<int32_t> timeUp{0};

namespace {
const int minMovesLeft = 4;
const int extensionMargin = 40;   // centipawns the score may drop without an extension
}  // namespace

void computeTimeBudget() {
    if (thinkLimits.budgetCs > 0) {
        timeBudget = thinkLimits.budgetCs;
        return;
    }
    int perControl = thinkLimits.movesPerControl > 0 ? thinkLimits.movesPerControl : defaultMovesPerControl;
    int movesLeft = perControl - ((position.ply / 2) % perControl) - 1;
    if (movesLeft <= minMovesLeft) movesLeft = minMovesLeft;
    timeBudget = thinkLimits.clockCs / movesLeft;
}

bool timeSpent() {
    if (centiseconds() - searchStartCs < timeBudget) return false;
    return extendOrStop();
}

bool extendOrStop() {
    if (prev_root_score - root_score <= extensionMargin) return true;
    // One extension per search; an empty budget has nothing to double (and
    // would otherwise be "extended" by 0 at every poll).
    if (timeextension != 0 || timeBudget <= 0) return true;
    int32_t granted = timeBudget;
    // The front end's hard limit is what the clock can bear: never past it.
    if (thinkLimits.hardLimitCs > 0 && granted > thinkLimits.hardLimitCs - timeBudget)
        granted = thinkLimits.hardLimitCs - timeBudget;
    if (granted <= 0) return true;
    logLine("root_score = %d, prev_root_score = %d, timeextension = %d", root_score, prev_root_score, 0);
    timeextension = granted;
    logLine("timeextension = %d", timeextension);
    timeBudget += timeextension;
    return false;
}

namespace {

// The full search spends its budget by its own rule between iterations
// (search/full/fullthink.cpp); inside one it stops only here: at the front
// end's hard limit, at most three budgets, or two without a hard limit (the
// most the classic search's one extension takes).
bool hardLimitSpent() {
    int32_t limit = thinkLimits.hardLimitCs > 0 ? std::min(thinkLimits.hardLimitCs, 3 * timeBudget) : 2 * timeBudget;
    return centiseconds() - searchStartCs >= limit;
}

bool clockSpent() { return fullSearchChosen() ? hardLimitSpent() : timeSpent(); }

}  // namespace

bool moveTimeGone() {
    if (!thinkLimits.useClock) return false;
    if (fullSearchChosen()) return hardLimitSpent();
    return thinkLimits.hardLimitCs > 0 && centiseconds() - searchStartCs >= thinkLimits.hardLimitCs;
}

void pollSearchNow() {
    if (!isMainSearchThread()) {
        publishHelperNodes();
        return;
    }
    if (thinkLimits.useClock && clockSpent()) timeUp = 1;
    if (nodeLimitReached()) timeUp = 1;
    if (thinkLimits.pollInput && inputWaiting()) stopRequested = 1;
}

bool nodeLimitReached() {
    return thinkLimits.nodeLimit != 0 && (uint32_t)totalNodes() >= thinkLimits.nodeLimit;
}

int inputWaiting() {
    if (!inputPending()) return 0;
    return thinkLimits.onInput ? thinkLimits.onInput() : 1;
}
