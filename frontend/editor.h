// Board editor and position file loader.
#pragma once

void editToken(const char* token, char* output);
bool loadPosition(const char* fileName);

// Whether the position can be played from: one king per side, no pawn on
// the first or last rank, and the side that is not to move not in check.
bool positionIsSane();
