// The search's statistics, counted by the evaluation and the search.
#include "eval/counters.h"

SearchStats searchStats;
