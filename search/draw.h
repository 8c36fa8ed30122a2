// Draws by rule that a search scores 0 without looking further: the fifty
// moves, material that cannot mate, and repetitions within the reversible
// plies.
#pragma once

// Neither side can mate: no pawns, and each side below a rook, or two
// knights alone.
bool insufficientMaterial();
// The current position, with the same side to move, stood `times` times
// before within the reversible plies.
bool repeated(int times);
// Fifty moves without a capture or a pawn move, too little material, or
// the third occurrence of the position.
bool isDraw();
