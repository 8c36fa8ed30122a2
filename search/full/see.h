// Static exchange evaluation with a threshold: whether a move wins at least
// `threshold` centipawns once both sides have recaptured on its target
// square as long as it pays them.
#pragma once

#include "board/position.h"

bool exchangeAtLeast(Move m, int side, int threshold);
