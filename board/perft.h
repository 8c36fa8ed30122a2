// Leaf counts of the legal move tree, built with the engine's own
// generators, make/unmake and king-attack test: the board code's check.
#pragma once

#include <cstdint>

// Deepest tree perft accepts: each level uses one move list and one
// en-passant slot, and the root is ply 1.
const int maxPerftDepth = 20;

// Leaves of the legal tree `depth` plies below the current position, with
// `side` to move and the search ply p of the root (1 for a game position,
// whose en-passant square stands at index 1). depth 0 counts the position
// itself. Requires 0 <= depth and p + depth < maxSearchPly.
uint64_t perft(int depth, int p, int side);
