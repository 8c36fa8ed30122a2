// The browser build runs in one Web Worker without shared memory (which
// would need cross-origin isolation from the server): it has no second
// thread to give a search.
#include "platform/threadlimit.h"

int platformThreadLimit() { return 1; }
