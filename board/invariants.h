// Invariants of the position record: what makeMove and unmakeMove keep
// incrementally must equal what a fresh setup of the board gives. The fuzz
// targets check them after every input; builds that define
// ORVEK_CHECK_INVARIANTS (the fuzz and sanitizer builds, never a release)
// also check them after every makeMove and unmakeMove.
#pragma once

// Each returns null while the invariant holds, else the name of the first
// field that breaks it.

// Every field derived from the placement (the key, the occupancy boards in
// all four orientations, the men of each type, the counts, the material,
// the king squares) against the mailbox board.
const char* placementMismatch();

// The en-passant entries at search ply p against the last move in the
// history: the entry of the side that made it holds the square its double
// step passed over, else none. With `exact`, as at the game position, the
// other side's entry holds none either; inside a search it may be left over
// from a line taken back, which its generator never reads. Nothing is
// checked before the first move (a FEN may set the square).
const char* enPassantMismatch(int p, bool exact);

// Stops the program with a message naming the field when `mismatch` is not
// null.
void assertRecord(const char* mismatch, const char* where);
