// Time budget, the single extension, and the non-blocking input check.
#pragma once

#include <cstdint>

extern int32_t timeBudget;
extern int32_t timeextension;
extern volatile int32_t timeUp;

void computeTimeBudget();
bool timeSpent();
bool extendOrStop();
// Nonzero when a non-blank byte waits on standard input, or input is closed.
int inputWaiting();
