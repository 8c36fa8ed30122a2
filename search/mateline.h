// The line shown with a root score: for a mate, the line that ends in it
// (the search scores every mate alike, so the distance is counted on the
// line), else the best line as far as it can be played. Used by the UCI
// info lines and by the game review.
#pragma once

#include <cstddef>
#include <vector>

#include "board/position.h"

// The line to a mate from the current position (sideToMove to move), made
// exact where a small mate search can; empty when none is found. `row` and
// `last` are a principal-variation row and its last index, `score` its
// score (a mate for one side or the other).
std::vector<Move> lineToMate(const MoveEntry* row, int last, int score);

// The line to show with `score`: the line to the mate when it is one and
// found, else the row as far as it can be played from the root, followed
// by the table's moves where the row is shorter.
std::vector<Move> shownLine(const MoveEntry* row, int last, int score);

// Signed moves to the mate that a line of `plies` moves ends in: positive
// when the side to move mates, negative when it is mated.
int mateMoves(int score, size_t plies);
