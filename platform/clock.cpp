// The millisecond tick counter: a monotonic clock that no change of the
// wall-clock time can move, cut to 32 bits like a system tick count.
#include "platform/clock.h"

#include <ctime>

uint32_t tickMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms = (uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u;
    return (uint32_t)ms;
}
