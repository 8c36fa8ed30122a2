// Forsyth-Edwards Notation reader for the developer tool and the tests (the
// engine's own commands read positions through the editor and "loadpos").
#pragma once

extern const char* const startFen;

// Sets up `position` and sideToMove from a full FEN: placement, side to move,
// castling rights (onto castleFlags), en-passant square (onto index 1 of the
// en-passant arrays) and half-move clock (onto fiftyCount). On failure returns
// false with a message in error (at least 128 bytes) and leaves the position
// as it was. Under Chess960 rules (board/castling.h) the castling field is
// Shredder-FEN or X-FEN and sets the castling layout too.
bool loadFen(const char* fen, char* error);
