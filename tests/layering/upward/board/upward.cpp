// An upward include: the board may not know the search.
#include "search/think.h"
