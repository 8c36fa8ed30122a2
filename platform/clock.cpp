// The millisecond tick counter: a monotonic clock that no change of the
// wall-clock time can move. It counts from the first reading in this run,
// so the 32-bit count wraps only after some 49 days of running rather than
// at whatever moment 49 days of system uptime fall on.
#include "platform/clock.h"

#include <ctime>

static uint64_t monotonicMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u;
}

uint32_t tickMilliseconds() {
    static const uint64_t start = monotonicMilliseconds();
    return (uint32_t)(monotonicMilliseconds() - start);
}

int centiseconds() { return (int)(tickMilliseconds() / 10); }
