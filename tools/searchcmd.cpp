// orvek-tool search DEPTH [FEN]: the engine's own search of one position to
// a fixed depth, without book, clock or input, with the console thinking
// lines, then one summary line:
//   bestmove MOVE score S nodes N time MS nps R
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/position.h"
#include "platform/log.h"
#include "search/stats.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "tools/tool.h"

namespace {

const int toolTableMb = 32;

}  // namespace

int toolSearch(int argc, char** argv) {
    int depth = argc > 0 ? atoi(argv[0]) : 0;
    if (depth < 1 || depth >= maxSearchPly) {
        fprintf(stderr, "usage: orvek-tool search DEPTH [FEN]   (DEPTH 1..%d)\n", maxSearchPly - 1);
        return 2;
    }
    std::string fen = joinArguments(argc - 1, argv + 1);
    if (!toolSetup(argc > 1 ? fen.c_str() : nullptr)) return 1;
    if (!createTable(toolTableMb)) {
        fprintf(stderr, "orvek-tool: cannot allocate the transposition table\n");
        return 1;
    }
    clearTable();
    stopRequested = 0;
    logFileName[0] = 0;   // the tool writes no debug log
    clearSearchState();
    thinkLimits = ThinkLimits{depth, false, false, false, false};
    thinkLimits.profile = toolProfile;

    auto start = std::chrono::steady_clock::now();
    int score = think(sideToMove);
    auto stop = std::chrono::steady_clock::now();
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(stop - start).count();

    char move[8] = "none";
    if (pvRows[1][0].move) moveText(pvRows[1][0].move, move, true);
    // The engine counts in 32 bits; read the count as unsigned so that a
    // long search shows up to 4294967295 nodes instead of a negative number.
    long long nodes = (uint32_t)searchStats.nodeCount;
    printf("\nbestmove %s score %d nodes %lld time %lld nps %lld\n", move, score, nodes, ms,
           nodes * 1000 / (ms > 0 ? ms : 1));
    destroyTable();
    return 0;
}
