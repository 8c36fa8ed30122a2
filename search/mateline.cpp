// Lines to mates and the lines shown with root scores.
#include "search/mateline.h"

#include <algorithm>

#include "search/pvline.h"
#include "search/scores.h"

namespace {

// The first `count` moves of a line's row.
std::vector<Move> rowMoves(const MoveEntry* row, int count) {
    std::vector<Move> line;
    for (int i = 0; i < count; i++) line.push_back(row[i].move);
    return line;
}

// Plies a mate line may need past the end of the search's row.
const int mateCompletionPlies = 11;

// Plies past the search's line that the mate search may look for a longer
// defence.
const int longerDefencePlies = 6;

// A line to a mate, made exact where a small mate search can: after its
// first move, the shortest mate the attacker can force against the longest
// defence. The search scores every mate alike, so its line may show a
// defence that gives up sooner than it must.
std::vector<Move> exactMateLine(const MoveEntry* line, int count, int attacker) {
    static MoveEntry exact[maxSearchPly + 1];
    exact[0] = line[0];
    int found = completeMateLine(exact, 1, sideToMove, attacker, count - 1 + longerDefencePlies);
    return rowMoves(found > 1 || count == 1 ? exact : line, found > 1 || count == 1 ? found : count);
}

}  // namespace

// A mate score says a mate was found, not how far away it is: the row of
// the line holds it, or the table past the row's end, or a small mate
// search from where the row stops.
std::vector<Move> lineToMate(const MoveEntry* row, int last, int score) {
    int attacker = score > 0 ? sideToMove : 1 - sideToMove;
    bool mated = false;
    int count = playablePrefix(row, maxSearchPly + 1, sideToMove, &mated);
    if (mated) return exactMateLine(row, count, attacker);
    static MoveEntry extended[maxSearchPly + 1];
    count = tableExtendedLine(row, last, maxSearchPly + 1, sideToMove, extended, &mated);
    if (mated) return exactMateLine(extended, count, attacker);
    // The row alone, as far as it can be played.
    count = tableExtendedLine(row, last, playablePrefix(row, last, sideToMove), sideToMove, extended);
    int completed = completeMateLine(extended, count, sideToMove, attacker, mateCompletionPlies);
    return completed > count ? exactMateLine(extended, completed, attacker) : std::vector<Move>{};
}

std::vector<Move> shownLine(const MoveEntry* row, int last, int score) {
    if (score >= mateBound || score <= -mateBound) {
        std::vector<Move> line = lineToMate(row, last, score);
        if (!line.empty()) return line;
    }
    static MoveEntry extended[maxSearchPly + 1];
    return rowMoves(extended, tableExtendedLine(row, last, last, sideToMove, extended));
}

int mateMoves(int score, size_t plies) {
    return score > 0 ? (int)std::max<size_t>(1, (plies + 1) / 2) : -(int)std::max<size_t>(1, plies / 2);
}
