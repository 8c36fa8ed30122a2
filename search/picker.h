// Staged move picker: hash move, best-line move, winning captures, killers,
// then every remaining move in generation order.
#pragma once

#include "board/position.h"

enum PickStage {
    StageHashMove, StagePvMove, StageGenerateCaptures, StageCaptures,
    StageKillerA, StageKillerB, StageGenerateAll, StageRemaining, StageDone
};

bool nextMove(int searchPly, int side);
bool isPlayable(MoveEntry entry, int side);
void exchangeSort(MoveList& list, int first);
