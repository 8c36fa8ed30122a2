// Native programs: the system starts what it can; the search's own maximum
// is the only limit.
#include "platform/threadlimit.h"

#include <climits>

int platformThreadLimit() { return INT_MAX; }
