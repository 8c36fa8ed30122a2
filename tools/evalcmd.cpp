// orvek-tool eval: the static evaluation term by term, a checksum of the
// evaluation over a legal move tree (to compare the two word sizes), and the
// evaluation speed.
//
//   eval [FEN]               breakdown of evaluate(), ending with "total N"
//   eval --tree DEPTH [FEN]  positions, sum and hash of evaluate() over every
//                            position of the legal tree down to DEPTH plies
//   eval --speed [N]         N evaluations of each sample position, timed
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
#include "search/stats.h"
#include "tools/tool.h"

namespace {

// Openings, middlegames and endings; bench/eval_bench.cpp times the same set.
const char* const samplePositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9",
    "2r2rk1/1b2qppp/p3pn2/1p6/3N4/P1B1P3/1P2QPPP/2R2RK1 b - - 0 20",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/5p1k/6p1/8/3B4/1P3P2/6PK/8 w - - 0 40",
    "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
};
const int sampleCount = sizeof(samplePositions) / sizeof(samplePositions[0]);

// The FEN given as one argument or spread over the remaining ones.
std::string joinArguments(int argc, char** argv) {
    std::string fen;
    for (int i = 0; i < argc; ++i) {
        if (i) fen += ' ';
        fen += argv[i];
    }
    return fen;
}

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
    int v = evaluate();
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
    int total = evaluate();   // also builds the pawn records the parts read
    printf("material %d\n", materialScore());
    printf("white king %d\n", whiteKingScore());
    printf("black king %d (subtracted)\n", blackKingScore());
    printf("pawn structure %d\n", pawnStructureScore());
    printf("pieces %d\n", pieceScore());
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
        for (long n = 0; n < rounds; ++n) checksum += evaluate();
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
