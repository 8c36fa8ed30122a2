// orvek-tool eval: the static evaluation term by term, a checksum of the
// evaluation over a legal move tree (to compare the two word sizes), and the
// evaluation speed.
//
//   eval [FEN]               breakdown of evaluate(), ending with "total N"
//   eval --tree DEPTH [FEN]  positions, sum and hash of evaluate() over every
//                            position of the legal tree down to DEPTH plies
//   eval --speed [N]         N evaluations of each sample position, timed
// With "-search full" each of them takes the full search's evaluation: its
// network (eval/net.h), or with "-weights NAME" evaluateFull(), whose
// breakdown shows its own terms on a line before the total.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/eval.h"
#include "eval/net.h"
#include "search/stats.h"
#include "tools/eval_samples.h"
#include "tools/tool.h"

namespace {

// The evaluation the tool's search profile plays with.
int profileEvaluate(int side) { return toolProfile == FullSearch ? fullEvaluation(side) : evaluate(); }

bool setupFromArguments(int argc, char** argv) {
    std::string fen = joinArguments(argc, argv);
    return toolSetup(argc > 0 ? fen.c_str() : nullptr);
}

struct TreeSums {
    uint64_t positions;
    int64_t sum;
    uint64_t hash;   // FNV-1a over the values in visiting order
};

void walkTree(int ply, int side, int depth, TreeSums& t) {
    int v = profileEvaluate(side);
    t.positions += 1;
    t.sum += v;
    t.hash = (t.hash ^ (uint32_t)v) * 0x100000001b3ull;
    if (depth == 0) return;
    MoveList& list = position.moveLists[ply];
    list.count = 0;
    generateCaptures(ply, side, list);
    generateQuietMoves(side, list);
    for (int i = 0; i < list.count; ++i) {
        MoveEntry entry = list.entries[i];
        makeMove(ply, entry, side);
        if (!inCheck(side)) walkTree(ply + 1, side ^ 1, depth - 1, t);
        unmakeMove(entry, side);
    }
}

int printBreakdown(int argc, char** argv) {
    if (!setupFromArguments(argc, argv)) return 1;
    int total = profileEvaluate(sideToMove);
    if (toolProfile == FullSearch && netEvaluation) {
        // The network's score has no terms to show.
        printf("network %d\ntotal %d\n", total, total);
        return 0;
    }
    buildPawnFileRecords();   // the records the parts read
    printf("material %d\n", materialScore());
    printf("white king %d\n", whiteKingScore());
    printf("black king %d (subtracted)\n", blackKingScore());
    printf("pawn structure %d\n", pawnStructureScore());
    printf("pieces %d\n", pieceScore());
    if (toolProfile == FullSearch) printf("full search terms %d\n", fullTerms());
    printf("total %d\n", total);
    return 0;
}

int printTree(int argc, char** argv) {
    const int maxDepth = 8;
    char* end = nullptr;
    long depth = argc > 0 ? strtol(argv[0], &end, 10) : -1;
    if (argc == 0 || *end != '\0' || depth < 0 || depth > maxDepth) {
        fprintf(stderr, "eval --tree: DEPTH must be 0..%d\n", maxDepth);
        return 2;
    }
    if (!setupFromArguments(argc - 1, argv + 1)) return 1;
    TreeSums t = {0, 0, 0xcbf29ce484222325ull};
    walkTree(1, sideToMove, (int)depth, t);
    printf("positions %llu\n", (unsigned long long)t.positions);
    printf("sum %lld\n", (long long)t.sum);
    printf("hash %016llx\n", (unsigned long long)t.hash);
    return 0;
}

int printSpeed(int argc, char** argv) {
    long rounds = 200000;
    if (argc > 0) {
        char* end = nullptr;
        rounds = strtol(argv[0], &end, 10);
        if (*end != '\0' || rounds <= 0 || rounds > 100000000) {
            fprintf(stderr, "eval --speed: N must be 1..100000000\n");
            return 2;
        }
    }
    if (!toolSetup(nullptr)) return 1;
    char error[256];
    double seconds = 0;
    int64_t checksum = 0;
    for (int i = 0; i < sampleCount; ++i) {
        if (!loadFen(samplePositions[i], error)) {
            fprintf(stderr, "eval --speed: %s\n", error);
            return 1;
        }
        auto start = std::chrono::steady_clock::now();
        for (long n = 0; n < rounds; ++n) checksum += profileEvaluate(sideToMove);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double evaluations = (double)rounds * sampleCount;
    printf("positions %d\nevaluations %.0f\nchecksum %lld\n", sampleCount, evaluations,
           (long long)checksum);
    printf("seconds %.3f\nevaluations per second %.0f\n", seconds,
           seconds > 0 ? evaluations / seconds : 0.0);
    return 0;
}

}  // namespace

int toolEval(int argc, char** argv) {
    if (argc > 0 && strcmp(argv[0], "--tree") == 0) return printTree(argc - 1, argv + 1);
    if (argc > 0 && strcmp(argv[0], "--speed") == 0) return printSpeed(argc - 1, argv + 1);
    return printBreakdown(argc, argv);
}
