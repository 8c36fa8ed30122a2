// Capture-only search at the leaves.
#pragma once

int quiesce(int searchPly, int side, int alpha, int beta);
