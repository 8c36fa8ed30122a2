// How many threads a search may run on this platform.
#pragma once

// The most threads the platform can give a search, the first included.
int platformThreadLimit();
