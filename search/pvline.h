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

// The search's rows end where a table entry ended a node. The line's
// playable prefix, then the moves the transposition table holds for the
// positions it leads to, while they are legal, up to `wanted` moves in all
// (at most maxSearchPly + 1), ending before a position the line has already
// passed through: written to `out`, their number returned. `mated` as above.
int tableExtendedLine(const MoveEntry* line, int count, int wanted, int side, MoveEntry* out, bool* mated = nullptr);

// A mate score says that a mate was found, not where: when a line with one
// stops short of the mate, this finds the rest. From the position after
// the line's `count` moves (legal in turn, `side` to move at the root), the
// shortest mate that `attacker` can force within `limit` more plies, against
// the longest defence, within a bounded effort: appended to the line (which
// holds maxSearchPly + 1 entries). Returns the new count, or `count` when no
// mate was found.
int completeMateLine(MoveEntry* line, int count, int side, int attacker, int limit);

// That prefix as "e2e4 e7e5 " (each move and one space, promotions with
// their letter) into text, which holds size bytes (6 per move and 1 more).
void playableLineText(const MoveEntry* line, int count, int side, char* text, int size);
