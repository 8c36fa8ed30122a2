// The search's score scale and its fixed limits, shared by both searches,
// the table and the front ends.
#pragma once

#include "board/position.h"

// The widest window; a mated side scores -mateScore, a draw 0.
const int infinity = 32767;
const int mateScore = 30000;
// Scores at or beyond mateBound are mates: the table keeps them relative to
// the node, and the front ends show them as mates.
const int mateBound = 29900;
// Root scores from here on announce a found mate (the search ends on it).
const int mateFound = 29950;
// think() returns this for a book move.
const int bookScore = 100000;

// Half the width of the root window around the last iteration's score.
const int aspirationWidth = 40;

// The deepest ply a node may stand at: the per-ply stacks hold maxSearchPly.
const int plyLimit = maxSearchPly - 1;
