// The full search below the root: a principal variation search that takes
// its move order from the table, the exchange value, killers, counter-moves
// and histories, reduces late moves, prunes at shallow depths and ends in a
// quiescence search of the captures that do not lose material.
#pragma once

#include "search/full/worker.h"

// The score of the node at `ply` (the root's moves are ply 1) with `side`
// to move, `depth` plies left, inside (alpha, beta); a window wider than a
// null window is a principal-variation node. `cutNode`: a cut-off is
// expected here. w.stack[ply].inCheck must tell whether `side` is in check.
// Mates score mateScore less the plies from the root to the mate.
int fullSearch(SearchWorker& w, int alpha, int beta, int depth, int ply, int side, bool cutNode);
int fullQuiesce(SearchWorker& w, int alpha, int beta, int ply, int side);

// Plies to reduce the `moveCount`-th move at `depth`, before the node's
// own adjustments.
int lateMoveReduction(int depth, int moveCount);
// The history bonus of a cut-off at `depth`.
int historyBonus(int depth);
