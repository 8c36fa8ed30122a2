// Monotonic millisecond tick counter from the first reading of the run
// (32-bit, wraps after about 49 days).
#pragma once

#include <cstdint>

uint32_t tickMilliseconds();

// The tick counter divided by 10: the unit of the engine's clocks.
int centiseconds();
