// orvek-tool perft [--chess960] DEPTH [FEN]: leaf counts per legal root
// move and in total, with the speed of the count. --chess960 reads the FEN's
// castling field as Shredder-FEN or X-FEN and writes castling as the king
// taking its rook.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "platform/clock.h"
#include "tools/tool.h"

namespace {

const int rootPly = 1;

bool parseDepth(const char* text, int& depth) {
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    if (end == text || *end || value < 1 || value > maxPerftDepth) return false;
    depth = (int)value;
    return true;
}

uint64_t divide(int depth, int side) {
    MoveList& list = position.moveLists[rootPly];
    list.count = 0;
    generateCaptures(rootPly, side, list);
    generateQuietMoves(side, list);
    uint64_t total = 0;
    for (int i = 0; i < list.count; i++) {
        MoveEntry entry = list.entries[i];
        makeMove(rootPly, entry, side);
        if (!inCheck(side)) {
            uint64_t nodes = perft(depth - 1, rootPly + 1, side ^ 1);
            char text[6];
            moveText(entry.move, text, true);
            printf("%s: %" PRIu64 "\n", text, nodes);
            total += nodes;
        }
        unmakeMove(entry, side);
    }
    return total;
}

}  // namespace

int toolPerft(int argc, char** argv) {
    int depth = 0;
    chess960Rules = argc > 0 && std::string(argv[0]) == "--chess960";
    if (chess960Rules) {
        argc--;
        argv++;
    }
    if (argc < 1 || !parseDepth(argv[0], depth)) {
        fprintf(stderr, "usage: orvek-tool perft [--chess960] DEPTH [FEN], DEPTH from 1 to %d\n", maxPerftDepth);
        return 2;
    }
    std::string fen = joinArguments(argc - 1, argv + 1);
    if (!toolSetup(fen.empty() ? nullptr : fen.c_str())) return 2;

    uint32_t start = tickMilliseconds();
    uint64_t nodes = divide(depth, sideToMove);
    uint64_t ms = (uint32_t)(tickMilliseconds() - start);   // safe across the counter's wrap

    printf("nodes %" PRIu64 "\n", nodes);
    printf("time %" PRIu64 " ms, %" PRIu64 " nodes/s\n", ms, nodes * 1000 / (ms ? ms : 1));
    return 0;
}
