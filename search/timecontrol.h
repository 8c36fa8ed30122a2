// Time budget, the single extension, and the non-blocking input check.
#pragma once

#include <atomic>
#include <cstdint>

// The time control of a new game: 80 moves in five minutes per side.
const int defaultMovesPerControl = 80;
const int defaultClockCs = 30000;

// Set by the interrupt handler and by waiting input: the search ends soon.
// Every search thread reads both flags; lock-free, so a signal handler may
// set them.
extern std::atomic<int32_t> stopRequested;
// centiseconds() when the search began; the front end sets it too, so that
// a book move's time counts from its own start.
extern int32_t searchStartCs;

extern int32_t timeBudget;
extern int32_t timeextension;
extern std::atomic<int32_t> timeUp;

void computeTimeBudget();
bool timeSpent();
bool extendOrStop();
// The node limit of the search's limits is reached.
bool nodeLimitReached();
// On a clock, the move's time is gone: the front end's hard limit has passed
// (for the full search its own stop, at most three budgets). Work that only
// dresses the output up stops here. False off the clock.
bool moveTimeGone();
// The one poll of a search (search/stop.h calls it every 256 nodes): the
// main thread looks at the clock (when the search has one), the node limit
// and the input, and sets timeUp or stopRequested; a helper only publishes
// its node count. The full search counts its own nodes between polls:
// evaluations add to the shared count too, so it can step over the 256th.
void pollSearchNow();
// Nonzero when a non-blank byte waits on standard input, or input is closed.
// With the front end's onInput hook the hook reads that input first, and
// only input that must end the search counts.
int inputWaiting();
