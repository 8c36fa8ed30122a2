// The lines the engine prints: a principal-variation row cut to the moves
// that can really be played one after the other from the current position.
// The search's rows keep entries of earlier siblings and earlier searches
// behind the part it has overwritten; printing them would show moves of
// another branch.
#pragma once

#include "board/position.h"

// Number of leading moves of line[0..count) that are legal in turn from the
// current position with `side` to move. The moves are played on the board
// and taken back; the position is left exactly as it was.
// When `mated` is given, it tells whether the position after that prefix is
// a checkmate.
int playablePrefix(const MoveEntry* line, int count, int side, bool* mated = nullptr);

// That prefix as "e2e4 e7e5 " (each move and one space, promotions with
// their letter) into text, which holds size bytes (6 per move and 1 more).
void playableLineText(const MoveEntry* line, int count, int side, char* text, int size);
