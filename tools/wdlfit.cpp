// orvek-tool wdlfit [--skip PLIES] [--every N] [--depth D] GAMES.pgn...
// Fits the win/draw/loss model of search/wdl.h to the results of games.
//
// From ply PLIES on (default 16), every N-th position (default 1) of every
// game with a result, not in check, is scored by the engine (the
// quiescence search, or a search to depth D) from its side to move and
// counted with its phase and the game's result for that side. The counts
// are kept in cells of 10 centipawns and one phase step (1/24), so that the
// fit's many passes are quick. The four parameters maximise the likelihood
// of the results (the mean log loss is minimised) by Newton-free gradient
// steps (Adam on the exact gradient of the cells). Prints the parameters as
// the source line of search/wdl.cpp, the log loss before and after per file
// and overall, and the observed and fitted odds by score.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "book/book.h"
#include "platform/log.h"
#include "search/scores.h"
#include "search/think.h"
#include "search/ttable.h"
#include "search/wdl.h"
#include "tools/pgnread.h"
#include "tools/tool.h"

namespace {

const int cellWidth = 10;        // centipawns per cell
const int scoreCap = 1500;       // scores beyond count as this
const int phaseSteps = 24;
const int fitSteps = 3000;

struct FitOptions {
    std::vector<const char*> files;
    int skip = 16, every = 1, depth = 0;
};

// Outcome counts per (score cell, phase step): win, draw, loss of the side to move.
struct Cell {
    double count[3] = {0, 0, 0};
};
typedef std::map<std::pair<int, int>, Cell> Cells;

bool parseOptions(int argc, char** argv, FitOptions& o) {
    for (int i = 0; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--skip" || a == "--every" || a == "--depth") {
            int* target = a == "--skip" ? &o.skip : a == "--every" ? &o.every : &o.depth;
            if (i + 1 >= argc) return false;
            *target = atoi(argv[++i]);
            if (*target < (a == "--skip" || a == "--depth" ? 0 : 1) || *target > 1000) return false;
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            o.files.push_back(argv[i]);
        }
    }
    return !o.files.empty();
}

// 0 win, 1 draw, 2 loss for the side to move; -1 without a result.
int outcomeFor(const std::string& result, int side) {
    if (result == "1/2-1/2") return 1;
    if (result == "1-0") return side == White ? 0 : 2;
    if (result == "0-1") return side == White ? 2 : 0;
    return -1;
}

bool collect(const char* file, const FitOptions& o, Cells& cells, long long& games, long long& samples) {
    std::string text;
    if (!readPgnFile(file, text)) {
        fprintf(stderr, "wdlfit: cannot read %s\n", file);
        return false;
    }
    PgnParser parser{text};
    for (PgnGame game; parser.readGame(game);) {
        if (outcomeFor(game.result, White) < 0 || !game.error.empty()) continue;
        games++;
        toolSetup(nullptr);
        clearTable();
        for (size_t ply = 0; ply < game.moves.size() && position.ply + 1 < maxGamePly; ply++) {
            if ((int)ply >= o.skip && (ply - o.skip) % o.every == 0 && !inCheck(sideToMove)) {
                int score = std::max(-scoreCap, std::min(scoreCap, toolSearchScore(sideToMove, o.depth)));
                int phase = (int)std::lround(gamePhase() * phaseSteps);
                int cell = (int)std::lround((double)score / cellWidth);
                cells[{cell, phase}].count[outcomeFor(game.result, sideToMove)]++;
                samples++;
            }
            MoveEntry entry;
            if (!readSanMove(game.moves[ply].c_str(), 1, sideToMove, &entry)) break;
            playGameMove(entry, sideToMove);
            sideToMove ^= 1;
        }
        if (games % 500 == 0) fprintf(stderr, "wdlfit: %s: %lld games, %lld positions\n", file, games, samples);
    }
    return true;
}

double meanLogLoss(const WdlModel& m, const Cells& cells) {
    double loss = 0, total = 0;
    for (const auto& [key, cell] : cells) {
        double win, lose;
        wdlProbabilities(m, key.first * cellWidth, (double)key.second / phaseSteps, &win, &lose);
        double p[3] = {win, 1 - win - lose, lose};
        for (int k = 0; k < 3; k++) {
            if (!cell.count[k]) continue;
            loss -= cell.count[k] * std::log(std::max(p[k], 1e-12));
            total += cell.count[k];
        }
    }
    return total ? loss / total : 0;
}

// The gradient of the mean log loss by central differences: four
// parameters, a few thousand cells.
void gradient(const WdlModel& m, const Cells& cells, double g[4]) {
    for (int i = 0; i < 4; i++) {
        WdlModel up = m, down = m;
        double* u = &up.a0;
        double* d = &down.a0;
        u[i] += 0.01;
        d[i] -= 0.01;
        g[i] = (meanLogLoss(up, cells) - meanLogLoss(down, cells)) / 0.02;
    }
}

WdlModel fit(const Cells& cells) {
    WdlModel m = {100, 0, 100, 0};
    double first[4] = {0, 0, 0, 0}, second[4] = {0, 0, 0, 0};
    const double rate = 2, beta1 = 0.9, beta2 = 0.999;
    for (int step = 1; step <= fitSteps; step++) {
        double g[4];
        gradient(m, cells, g);
        double* p = &m.a0;
        for (int i = 0; i < 4; i++) {
            first[i] = beta1 * first[i] + (1 - beta1) * g[i];
            second[i] = beta2 * second[i] + (1 - beta2) * g[i] * g[i];
            double mHat = first[i] / (1 - std::pow(beta1, step)), vHat = second[i] / (1 - std::pow(beta2, step));
            p[i] -= rate * mHat / (std::sqrt(vHat) + 1e-12);
        }
        if (step % 500 == 0) fprintf(stderr, "wdlfit: step %d, log loss %.5f\n", step, meanLogLoss(m, cells));
    }
    return m;
}

void printTable(const WdlModel& m, const Cells& cells) {
    printf("%6s %8s %17s %17s\n", "score", "samples", "observed W/D/L %", "fitted W/D/L %");
    for (int low = -600; low < 600; low += 100) {
        double n[3] = {0, 0, 0}, f[3] = {0, 0, 0}, total = 0;
        for (const auto& [key, cell] : cells) {
            int score = key.first * cellWidth;
            if (score < low || score >= low + 100) continue;
            double count = cell.count[0] + cell.count[1] + cell.count[2], win, lose;
            wdlProbabilities(m, score, (double)key.second / phaseSteps, &win, &lose);
            double p[3] = {win, 1 - win - lose, lose};
            for (int k = 0; k < 3; k++) {
                n[k] += cell.count[k];
                f[k] += count * p[k];
            }
            total += count;
        }
        if (!total) continue;
        printf("%+4d..%+4d %8.0f %5.1f %5.1f %5.1f %5.1f %5.1f %5.1f\n", low, low + 99, total, 100 * n[0] / total,
               100 * n[1] / total, 100 * n[2] / total, 100 * f[0] / total, 100 * f[1] / total, 100 * f[2] / total);
    }
}

}  // namespace

int toolWdlfit(int argc, char** argv) {
    FitOptions o;
    if (!parseOptions(argc, argv, o)) {
        fprintf(stderr, "usage: orvek-tool wdlfit [--skip PLIES] [--every N] [--depth D] GAMES.pgn...\n");
        return 2;
    }
    if (!toolSetup(nullptr) || !createTableQuietly(16)) return 1;
    logFileName[0] = 0;   // the tool writes no debug log
    std::vector<Cells> perFile;
    Cells all;
    for (const char* file : o.files) {
        Cells cells;
        long long games = 0, samples = 0;
        if (!collect(file, o, cells, games, samples)) return 1;
        printf("%s: %lld games, %lld positions\n", file, games, samples);
        for (const auto& [key, cell] : cells)
            for (int k = 0; k < 3; k++) all[key].count[k] += cell.count[k];
        perFile.push_back(cells);
    }
    WdlModel fitted = fit(all);
    for (size_t i = 0; i < o.files.size(); i++)
        printf("log loss %s: %.5f (model in use) -> %.5f (fitted)\n", o.files[i], meanLogLoss(wdlModel, perFile[i]),
               meanLogLoss(fitted, perFile[i]));
    printf("log loss, all: %.5f (model in use) -> %.5f (fitted)\n", meanLogLoss(wdlModel, all), meanLogLoss(fitted, all));
    printTable(fitted, all);
    printf("const WdlModel wdlModel = {%.1f, %.1f, %.1f, %.1f};\n", fitted.a0, fitted.a1, fitted.b0, fitted.b1);
    destroyTable();
    return 0;
}
