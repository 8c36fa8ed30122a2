// The search's statistics, counted by the evaluation and the search.
#include "eval/counters.h"

thread_local SearchStats searchStats;
