// The fixed search benchmark shared by "orvek-tool bench" and the engine's
// "bench" argument. The per-position results are the same on every run and
// for both word sizes.
#include "search/bench.h"

#include <chrono>
#include <cstdio>

#include "board/fen.h"
#include "board/position.h"
#include "platform/log.h"
#include "search/stats.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

namespace {

// Openings, middlegames, tactics and endings; among them castling on both
// wings, en passant for either side and promotions (also under-promotions).
const char* const benchPositions[] = {
    // openings
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3",
    // middlegames
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "r2q1rk1/ppp2ppp/2n1bn2/2b1p3/3pP3/3P1NPP/PPP1NPB1/R1BQ1RK1 b - - 0 9",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    // tactics
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1",
    "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1",
    // endings
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1",
    "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
    "8/8/8/3k4/8/8/8/R3K3 w Q - 0 1",
    "8/6k1/8/3q4/8/8/2Q4K/8 w - - 0 1",
    "8/P6k/8/8/8/8/6p1/K7 w - - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "8/8/1p1k4/1P6/2PK4/8/8/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
};
const int benchCount = sizeof(benchPositions) / sizeof(benchPositions[0]);

}  // namespace

BenchResult runBench(int depth, int tableMb, void (*onLine)(const BenchLine& line)) {
    BenchResult result = {false, 0, 0, 0};
    if (!createTable(tableMb)) {
        fprintf(stderr, "cannot allocate the transposition table\n");
        return result;
    }
    // Only the searches are timed: setting up a position and clearing the
    // table are not part of the search's speed.
    std::chrono::steady_clock::duration searching{};
    SearchProfile profile = thinkLimits.profile;   // the caller's choice of search
    for (int i = 0; i < benchCount; i++) {
        char error[128];
        if (!loadFen(benchPositions[i], error)) {
            fprintf(stderr, "bench position %d: %s\n", i + 1, error);
            destroyTable();
            return result;
        }
        clearTable();
        stopRequested = 0;
        logFileName[0] = 0;   // a benchmark writes no debug log
        clearSearchState();
        thinkLimits = ThinkLimits{depth, false, false, false, true};
        thinkLimits.profile = profile;
        auto start = std::chrono::steady_clock::now();
        int score = think(sideToMove);
        searching += std::chrono::steady_clock::now() - start;
        BenchLine line = {i + 1, (uint32_t)searchStats.nodeCount, "none", score};
        if (pvRows[1][0].move) moveText(pvRows[1][0].move, line.move, true);
        if (onLine) onLine(line);
        result.nodes += line.nodes;
    }
    destroyTable();
    result.ms = std::chrono::duration_cast<std::chrono::milliseconds>(searching).count();
    result.nps = result.nodes * 1000 / (result.ms > 0 ? result.ms : 1);
    result.ok = true;
    return result;
}

void printBenchLine(const BenchLine& line) {
    printf("%2d nodes %10u bestmove %-5s score %6d\n", line.index, (unsigned)line.nodes, line.move, line.score);
}
