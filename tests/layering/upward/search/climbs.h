// Climbing out of the folder is refused as well.
#include "../frontend/state.h"
