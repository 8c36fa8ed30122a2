// Principal variation search below the root.
#pragma once

int search(int depth, int searchPly, int side, int alpha, int beta, bool nullAllowed);
