// Iterative deepening of the full search, inside think(): the root moves
// with an aspiration window that widens on failure, the thinking output of
// the shared printers, and a time rule that stops early when the best move
// holds and the score does not fall.
#pragma once

// The main thread's iterations over the root list think() prepared
// (position.moveLists[1], legal and ordered). Leaves the move to play in
// pvRows[1] and the last completed depth in iterationDepth.
void fullDeepen(int side);
// A helper thread's iterations, on staggered depths, until it is called
// back; it prints nothing and leaves its results in the table.
void fullHelperSearch(int side, int index);
