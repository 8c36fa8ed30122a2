// Move input and game flow: what the main loop does with every token.
#pragma once

// True when the engine moved (outputText holds its move). Returns false
// with the message or result in outputText.
bool processToken(const char* token, char* output);
// After an engine move that ended the game: the result line the reply step
// announces for the other side ("1-0 {White mates}", "1/2-1/2\n", ...),
// printed after the move line; empty while the game goes on.
const char* engineMoveResult();
// In analysis mode, whether the last token left a position to analyse
// that it did not search itself: one it set up ("analyze", "new", a loaded
// or edited position, "white", "black", "remove"), or the one whose
// analysis it broke off.
bool analysisDue();
// Analyses the current position now, as the reply step does in analysis
// mode: true after the search, false with the announcement in output when
// there is nothing to analyse (mate, stalemate, a draw, an illegal position).
bool analyseNow(char* output);

// The user's move in coordinate notation (e2e4, e1g1, e7e8q), checked and
// played for the side to move; false with the refusal in output.
bool playUserMove(const char* token, char* output);

// Sets the game position's en-passant entries (index 1) from the last move
// in the history, after moves were taken back or played at other indexes.
void restoreEnPassantFromHistory();
