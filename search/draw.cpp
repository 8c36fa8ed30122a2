// Draws by rule, read off the position's counters and its key history.
#include "search/draw.h"

#include "board/position.h"

bool insufficientMaterial() {
    const Position& p = position;
    if (p.whiteCount[0] || p.blackCount[0]) return false;
    if (p.whiteMaterial < 500 && p.blackMaterial < 500) return true;
    return (p.whiteMaterial == 640 && p.whiteCount[1] == 2) ||
           (p.blackMaterial == 640 && p.blackCount[1] == 2);
}

bool repeated(int times) {
    const Position& p = position;
    if (p.ply <= 2) return false;
    int oldest = p.ply - p.fiftyCount;
    if (oldest < 0) oldest = 0;   // a clock carried in from a set-up position
    int seen = 0;
    for (int i = p.ply - 2; i >= oldest; i -= 2)
        if (p.keyHistory[i] == p.hashKey && ++seen >= times) return true;
    return false;
}

bool isDraw() {
    return position.fiftyCount > 99 || insufficientMaterial() || repeated(2);
}
