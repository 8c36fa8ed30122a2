// orvek-tool tune: fits the evaluation's weights to the results of games.
//
//   tune [-out FILE] [-start FILE] [-seed N] [-sample PERCENT] [-holdout PERCENT]
//        [-iterations N] [-skip PLIES] [-coverage N] [-fix FIELD,...]
//        [-label-depth D [-label-share PERCENT] [-label-engine COMMAND [-label-jobs N]
//        [-label-cache FILE]]] GAMES.pgn...
//
// Every position of every game with a result is a candidate once the first
// PLIES are past; it is taken when its side to move is not in check and the
// quiescence search finds nothing better than the static score (no capture
// pending), then kept with probability PERCENT. The games of a random part
// (the held-out games) are never fitted: their error shows whether the fit
// generalises. The score is a linear function of the weights (up to integer
// truncation), so each position is stored as its coefficients, measured by
// raising one weight at a time; the fit is then plain arithmetic. First the
// scaling constant K of the logistic curve is fitted to the start set, then
// every weight seen in at least N training positions, by Adam on the mean
// squared difference between result and curve: a full pass per step, so the
// run is deterministic for a given seed and input, and Adam's per-weight step
// copes with weights whose coefficients differ by orders of magnitude
// (material against a square of the king's table). The rounded set is checked
// with the real evaluation before and after, and written as C++ source.
// Under -search full the score fitted is the full search's: its own terms,
// which no weight moves, count as a constant of each position.
// The -label-engine's searches come after the first pass, a game at a time
// on each of -label-jobs copies of the engine, each game from "ucinewgame"
// on in the order of its positions, so that the labels do not depend on the
// number of jobs. -label-cache keeps them in a file for the next fit of the
// same games: a position it holds is not searched again (the others of its
// game are, in their order, after "ucinewgame").
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/position.h"
#include "book/book.h"
#include "eval/eval.h"
#include "platform/log.h"
#include "search/quiesce.h"
#include "search/think.h"
#include "search/ttable.h"
#include "search/wdl.h"
#include "tools/pgnread.h"
#include "tools/tool.h"
#include "tools/uciengine.h"
#include "tools/weightsfile.h"

namespace {

const int labelTableMb = 16;

struct TuneOptions {
    std::vector<const char*> files;
    const char* out = "tunedweights.cpp";
    const char* start = nullptr;
    uint64_t seed = 1;
    int samplePercent = 100;
    int holdoutPercent = 10;
    int iterations = 400;
    int skipPlies = 8;
    int coverage = 200;
    int labelDepth = 0;     // 0: the games' results alone
    int labelShare = 100;   // percent of the target taken from the search's score
    const char* labelEngine = nullptr;   // another UCI engine searches instead of ours
    int labelJobs = 1;                   // copies of it searching at once
    const char* labelCache = nullptr;    // its labels kept from one fit to the next
    std::string fixed;   // comma-separated fields kept at their start values
};

// The positions, in struct-of-arrays form: one board, result and split flag
// each, and the coefficients of the weights that move its score.
struct Samples {
    std::vector<uint32_t> games;      // number of the game in the input, from 1
    std::vector<uint16_t> plies;      // plies played before the position
    std::vector<float> results;       // the target, from White's side: the game's 1, 0.5, 0, or the search's
    std::vector<float> phases;        // the game phase (search/wdl.h), for a label engine's bare score
    // For the label engine: each game's moves in UCI notation up to its last
    // position taken, and where each position's moves end in that text.
    std::vector<std::string> gameMoves;
    std::vector<uint32_t> gameOf, movesLength;
    std::vector<uint8_t> heldOut;
    std::vector<double> constants;    // score less the linear part at the start set
    std::vector<uint32_t> firstCoefficient;
    std::vector<uint16_t> weightIndex;
    std::vector<float> coefficients;
    int gamesRead = 0, gamesUsed = 0, gamesHeldOut = 0, gamesCut = 0, gamesDuplicate = 0;
    size_t size() const { return results.size(); }
};

struct Bounds {
    const char* field;
    int low, high;
};

// Ranges the fit may not leave: the pawn anchors the scale, and the pawn
// cache keeps the king's pawn part in a byte (three shelter files at the
// extremes stay within -128..127).
const Bounds weightBounds[] = {
    {"material", 100, 1500},   {"pawnEnding", 0, 200},     {"exchangeUrge", -20, 20},
    {"piecesOverPawns", -100, 200}, {"kingMiddle", -150, 150}, {"kingEnd", -150, 150},
    {"shelterOwn", -30, 10},   {"shelterEnemy", -20, 10},  {"kingOpenFile", -40, 10},
    {"fianchettoHole", -60, 20}, {"pawnSquare", -100, 150}, {"doubledPawn", -60, 20},
    {"isolatedPawn", -60, 20}, {"backwardPawn", -60, 20},  {"passedPawn", -20, 250},
    {"eightPawns", -60, 30},   {"bishopPair", -20, 100},   {"bishopSquare", -100, 100},
    {"knightSquare", -100, 100}, {"bishopMobility", -5, 10}, {"bishopPawnColour", -10, 10},
    {"outpost", -20, 60},      {"rookHalfOpen", -20, 80},  {"rookOpen", -20, 80},
    {"rookSeventh", -20, 80},  {"knightMobility", -10, 30}, {"rookMobility", -10, 30},
    {"queenMobility", -10, 20}, {"pawnThreat", -20, 150}, {"minorThreat", -20, 150},
    {"rookThreat", -20, 150},  {"hangingThreat", -20, 150}, {"passerRace", -50, 150},
    {"pushThreat", -20, 150},  {"passerEnding", -100, 250}, {"materialEnding", -200, 200},
};

const int raise = 1000;   // the step that measures a coefficient

uint64_t splitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool parseNumber(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = strtol(text, &end, 10);
    return *text && *end == '\0' && value >= low && value <= high;
}

// True when every name of the comma-separated list is a field of the record.
bool fixedFieldsKnown(const std::string& list) {
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        std::string name = list.substr(at, end - at);
        bool known = false;
        for (int f = 0; f < weightFieldCount; ++f) known = known || name == weightFields[f].name;
        if (!known) return false;
        at = end + 1;
    }
    return true;
}

bool isFixed(const std::string& list, const char* field) {
    std::string padded = "," + list + ",";
    return padded.find(std::string(",") + field + ",") != std::string::npos;
}

bool parseOptions(int argc, char** argv, TuneOptions& o) {
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        bool valued = a[0] == '-' && a[1];
        if (!valued) {
            o.files.push_back(a);
            continue;
        }
        if (i + 1 >= argc) {
            fprintf(stderr, "tune: %s needs a value\n", a);
            return false;
        }
        const char* v = argv[++i];
        long n = 0;
        bool ok = true;
        if (strcmp(a, "-out") == 0) o.out = v;
        else if (strcmp(a, "-start") == 0) o.start = v;
        else if (strcmp(a, "-seed") == 0) ok = parseNumber(v, 0, 2000000000L, n), o.seed = (uint64_t)n;
        else if (strcmp(a, "-sample") == 0) ok = parseNumber(v, 1, 100, n), o.samplePercent = (int)n;
        else if (strcmp(a, "-holdout") == 0) ok = parseNumber(v, 0, 90, n), o.holdoutPercent = (int)n;
        else if (strcmp(a, "-iterations") == 0) ok = parseNumber(v, 0, 100000, n), o.iterations = (int)n;
        else if (strcmp(a, "-skip") == 0) ok = parseNumber(v, 0, 1000, n), o.skipPlies = (int)n;
        else if (strcmp(a, "-coverage") == 0) ok = parseNumber(v, 1, 100000000L, n), o.coverage = (int)n;
        else if (strcmp(a, "-fix") == 0) ok = fixedFieldsKnown(v), o.fixed = v;
        else if (strcmp(a, "-label-depth") == 0) ok = parseNumber(v, 1, 30, n), o.labelDepth = (int)n;
        else if (strcmp(a, "-label-share") == 0) ok = parseNumber(v, 0, 100, n), o.labelShare = (int)n;
        else if (strcmp(a, "-label-engine") == 0) o.labelEngine = v;
        else if (strcmp(a, "-label-jobs") == 0) ok = parseNumber(v, 1, 64, n), o.labelJobs = (int)n;
        else if (strcmp(a, "-label-cache") == 0) o.labelCache = v;
        else {
            fprintf(stderr, "tune: unknown option %s\n", a);
            return false;
        }
        if (!ok) {
            fprintf(stderr, "tune: bad value '%s' for %s\n", v, a);
            return false;
        }
    }
    if (o.labelEngine && !o.labelDepth) {
        fprintf(stderr, "tune: -label-engine needs -label-depth\n");
        return false;
    }
    if ((o.labelJobs > 1 || o.labelCache) && !o.labelEngine) {
        fprintf(stderr, "tune: -label-jobs and -label-cache need -label-engine\n");
        return false;
    }
    if (o.files.empty()) fprintf(stderr, "tune: no PGN file given\n");
    return !o.files.empty();
}

// Quiet: not in check, and the captures change nothing (the quiescence
// search stands pat on the static score, 100 read as 101 as it does).
bool isQuiet(int side) {
    if (inCheck(side)) return false;
    int standing = side ? evaluate() : -evaluate();
    if (standing == 100) standing = 101;
    return quiesce(1, side, -mateScore, mateScore) == standing;
}

// The score the fit is about: the evaluation, and under -search full the
// full search's own terms, which no weight moves.
int fittedScore() { return evaluateAfresh() + (toolProfile == FullSearch ? fullTerms() : 0); }

// The coefficients of the present position's score: raises each weight by
// `raise` in turn. Weights that do not move the score are left out.
void addCoefficients(Samples& s) {
    int32_t* w = weightArray(evalWeights);
    int base = fittedScore();
    double linear = 0;
    s.firstCoefficient.push_back((uint32_t)s.weightIndex.size());
    for (int i = 0; i < weightCount; ++i) {
        w[i] += raise;
        int moved = fittedScore() - base;
        w[i] -= raise;
        if (moved == 0) continue;
        float c = (float)moved / raise;
        s.weightIndex.push_back((uint16_t)i);
        s.coefficients.push_back(c);
        linear += (double)c * w[i];
    }
    s.constants.push_back(base - linear);
}

double gameResult(const std::string& result) {
    if (result == "1-0") return 1;
    if (result == "0-1") return 0;
    if (result == "1/2-1/2") return 0.5;
    return -1;
}

struct GameCounts {
    int games = 0, cut = 0, duplicates = 0;
};

// The same game in two files (the players' collections share their games
// with each other) would be fitted twice, or be both fitted and held out.
uint64_t gameIdentity(const PgnGame& game) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&h](const std::string& text) {
        for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
        h = (h ^ 0x1f) * 0x100000001b3ull;
    };
    add(game.white);
    add(game.black);
    add(game.date);
    add(game.result);
    for (const std::string& move : game.moves) add(move);
    return h;
}

// Plays every game of the files through from the start position and calls
// visit(game number, ply, side to move, result) before each move of a game
// with a result. False when a file cannot be read.
template <class Visit>
bool replayGames(const std::vector<const char*>& files, GameCounts& counts, Visit visit) {
    std::unordered_set<uint64_t> seen;
    for (const char* name : files) {
        std::string text;
        if (!readPgnFile(name, text)) {
            fprintf(stderr, "tune: cannot read %s\n", name);
            return false;
        }
        PgnParser parser{text};
        PgnGame game;
        while (parser.readGame(game)) {
            counts.games++;
            double result = gameResult(game.result);
            if (result < 0) continue;
            if (!seen.insert(gameIdentity(game)).second) {
                counts.duplicates++;
                continue;
            }
            toolSetup(nullptr);
            int side = White;
            for (size_t ply = 0; ply < game.moves.size(); ++ply) {
                if (position.ply + 1 >= maxGamePly) break;
                visit(counts.games, (int)ply, side, result);
                MoveEntry entry;
                if (!readSanMove(game.moves[ply].c_str(), 1, side, &entry)) {
                    counts.cut++;
                    break;
                }
                playGameMove(entry, side);
                side ^= 1;
            }
        }
    }
    return true;
}

// The engines of -label-engine, and whether they report their own win,
// draw and loss odds (UCI_ShowWDL), which then are the label.
std::string labelEngineName;   // from its handshake, for the set's header
bool labelEngineWdl = false;
const int labelEngineMs = 60000;   // for one search to depth D

bool startLabelEngine(const TuneOptions& o, UciEngine& engine) {
    std::string error;
    if (!startUciEngine(o.labelEngine, engine, error)) {
        fprintf(stderr, "tune: %s: %s\n", o.labelEngine, error.c_str());
        return false;
    }
    labelEngineName = engine.name.empty() ? o.labelEngine : engine.name;
    labelEngineWdl = engineHasOption(engine, "UCI_ShowWDL");
    if (labelEngineWdl) sendToEngine(engine, "setoption name UCI_ShowWDL value true");
    return true;
}

// The label engine's expected score for the side to move after `moves`
// (UCI notation from the start position), searching to `depth`: its own
// odds when it gives them, else our odds of its score. -1 when it does not
// answer.
double engineExpectation(UciEngine& engine, const std::string& moves, int depth, double phase) {
    std::string command = "position startpos" + (moves.empty() ? std::string() : " moves" + moves);
    if (!sendToEngine(engine, command) || !sendToEngine(engine, "go depth " + std::to_string(depth)))
        return -1;
    double expected = -1;
    std::string line;
    while (readEngineLine(engine, line, labelEngineMs)) {
        if (line.compare(0, 8, "bestmove") == 0) return expected;
        size_t at = line.find(" score ");
        if (line.compare(0, 5, "info ") != 0 || at == std::string::npos) continue;
        char kind[8] = "";
        long value = 0;
        if (sscanf(line.c_str() + at, " score %7s %ld", kind, &value) != 2) continue;
        int score = strcmp(kind, "mate") == 0 ? (value > 0 ? mateScore - (int)value : -mateScore - (int)value)
                                               : (int)std::max(-mateBound + 1L, std::min(mateBound - 1L, value));
        expected = expectedScore(score, phase);
        long win, draw, loss;
        size_t wdl = line.find(" wdl ");
        if (labelEngineWdl && wdl != std::string::npos &&
            sscanf(line.c_str() + wdl, " wdl %ld %ld %ld", &win, &draw, &loss) == 3 && win + draw + loss > 0)
            expected = (win + draw / 2.0) / (win + draw + loss);
    }
    return -1;
}

// The moves played so far, in UCI notation, each after a space.
std::string movesSoFar() {
    std::string moves;
    for (int i = 0; i < position.ply; ++i) {
        char name[8];
        moveText(position.moveHistory[i].move, name, true);
        moves += " " + std::string(name);
    }
    return moves;
}

// The target from White's side: the label (the side to move's expected
// score) blended with the game's result by -label-share.
double blended(const TuneOptions& o, int side, double expected, double result) {
    double white = side == White ? expected : 1 - expected;
    return (o.labelShare * white + (100 - o.labelShare) * result) / 100;
}

// What a position is fitted to, from White's side: the game's result, or
// with -label-depth the expected score (search/wdl.h) of our search's score
// there, blended with the result by -label-share. A search's score tells
// more about one position than the game's end many moves later does. The
// -label-engine's labels come later (labelWithEngine); until then the
// result stands.
double target(const TuneOptions& o, int side, double result) {
    if (o.labelDepth == 0 || o.labelEngine) return result;
    return blended(o, side, expectedScore(toolSearchScore(side, o.labelDepth), gamePhase()), result);
}

// The label cache: "game ply label" lines after a header that names the
// engine and the depth.
typedef std::unordered_map<uint64_t, double> LabelCache;
uint64_t cacheKey(uint32_t game, uint32_t ply) { return (uint64_t)game << 16 | ply; }

std::string cacheHeader(const TuneOptions& o) {
    return "# orvek-tool tune labels: " + std::string(o.labelEngine) + ", depth " + std::to_string(o.labelDepth);
}

// False when the file exists but is not a cache of these labels.
bool readLabelCache(const TuneOptions& o, LabelCache& cache) {
    FILE* file = fopen(o.labelCache, "r");
    if (!file) return true;
    char line[512];
    bool ok = fgets(line, sizeof line, file) && std::string(line) == cacheHeader(o) + "\n";
    unsigned game, ply;
    double label;
    while (ok && fgets(line, sizeof line, file))
        if (sscanf(line, "%u %u %lf", &game, &ply, &label) == 3) cache[cacheKey(game, ply)] = label;
    fclose(file);
    if (!ok) fprintf(stderr, "tune: %s holds no labels of this engine and depth\n", o.labelCache);
    return ok;
}

// Every label of the cache, this fit's new ones included, in the order of
// the games and plies.
bool writeLabelCache(const TuneOptions& o, const LabelCache& cache) {
    std::vector<std::pair<uint64_t, double>> entries(cache.begin(), cache.end());
    std::sort(entries.begin(), entries.end());
    FILE* file = fopen(o.labelCache, "w");
    if (!file) return false;
    fprintf(file, "%s\n", cacheHeader(o).c_str());
    for (const auto& e : entries) fprintf(file, "%u %u %.9g\n", (unsigned)(e.first >> 16), (unsigned)(e.first & 0xFFFF), e.second);
    return fclose(file) == 0;
}

// Labels every position taken with the label engine's expected score, in
// place of the results the first pass put there.
bool labelWithEngine(const TuneOptions& o, Samples& s) {
    LabelCache cache;
    if (o.labelCache && !readLabelCache(o, cache)) return false;
    // Each game's positions, in order; those the cache holds are done.
    std::vector<double> labels(s.size(), -1);
    std::vector<std::pair<size_t, size_t>> toSearch;   // a game's first position and its end
    for (size_t p = 0, end; p < s.size(); p = end) {
        bool cached = true;
        for (end = p; end < s.size() && s.games[end] == s.games[p]; ++end) {
            auto it = cache.find(cacheKey(s.games[end], s.plies[end]));
            if (it != cache.end()) labels[end] = it->second;
            else cached = false;
        }
        if (!cached) toSearch.push_back({p, end});
    }
    fprintf(stderr, "tune: %zu of %d games to label, %d at once\n", toSearch.size(), s.gamesUsed, o.labelJobs);
    // One engine at least: its handshake names it in the set's header.
    std::vector<UciEngine> engines(std::min<size_t>(o.labelJobs, std::max<size_t>(toSearch.size(), 1)));
    for (UciEngine& e : engines)
        if (!startLabelEngine(o, e)) return false;
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::atomic<uint32_t> failedGame{0};
    auto work = [&](UciEngine& engine) {
        for (size_t g; !failed && (g = next++) < toSearch.size();) {
            sendToEngine(engine, "ucinewgame");
            for (size_t p = toSearch[g].first; p < toSearch[g].second; ++p) {
                if (labels[p] >= 0) continue;
                const std::string& moves = s.gameMoves[s.gameOf[p]];
                labels[p] = engineExpectation(engine, moves.substr(0, s.movesLength[p]), o.labelDepth, s.phases[p]);
                if (labels[p] < 0) {
                    failedGame = s.games[p];
                    failed = true;
                    break;
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (UciEngine& e : engines) threads.emplace_back(work, std::ref(e));
    for (std::thread& t : threads) t.join();
    for (UciEngine& e : engines) stopUciEngine(e);
    if (failed) {
        fprintf(stderr, "tune: %s gave no score in game %u\n", o.labelEngine, (unsigned)failedGame);
        return false;
    }
    for (size_t p = 0; p < s.size(); ++p) cache[cacheKey(s.games[p], s.plies[p])] = labels[p];
    if (o.labelCache && !toSearch.empty() && !writeLabelCache(o, cache)) {
        fprintf(stderr, "tune: cannot write %s\n", o.labelCache);
        return false;
    }
    for (size_t p = 0; p < s.size(); ++p)
        s.results[p] = (float)blended(o, s.plies[p] % 2 == 0 ? White : Black, labels[p], s.results[p]);
    return true;
}

// The first pass: takes the quiet positions with their coefficients.
bool readGames(const TuneOptions& o, Samples& s, std::chrono::steady_clock::time_point start) {
    uint64_t random = splitMix(o.seed);
    GameCounts counts;
    int lastGame = 0;
    bool held = false;
    auto visit = [&](int game, int ply, int side, double result) {
        if (game != lastGame) {
            lastGame = game;
            if (o.labelDepth) clearTable();   // each game's labels as if searched alone
            held = splitMix(o.seed ^ splitMix((uint64_t)game)) % 100 < (uint64_t)o.holdoutPercent;
            if (game % 1000 == 0)
                fprintf(stderr, "tune: %d games, %zu positions, %.0f s\n", game, s.size(), secondsSince(start));
        }
        if (ply < o.skipPlies || !isQuiet(side)) return;
        random = splitMix(random);
        if (random % 100 >= (uint64_t)o.samplePercent) return;
        if (s.games.empty() || s.games.back() != (uint32_t)game) {
            s.gamesUsed++;
            s.gamesHeldOut += held;
        }
        if (o.labelEngine) {
            if (s.games.empty() || s.games.back() != (uint32_t)game) s.gameMoves.emplace_back();
            s.gameMoves.back() = movesSoFar();
            s.gameOf.push_back((uint32_t)s.gameMoves.size() - 1);
            s.movesLength.push_back((uint32_t)s.gameMoves.back().size());
            s.phases.push_back((float)gamePhase());
        }
        s.games.push_back((uint32_t)game);
        s.plies.push_back((uint16_t)ply);
        s.results.push_back((float)target(o, side, result));
        s.heldOut.push_back(held);
        addCoefficients(s);
    };
    if (!replayGames(o.files, counts, visit)) return false;
    s.gamesRead = counts.games;
    s.gamesCut = counts.cut;
    s.gamesDuplicate = counts.duplicates;
    return true;
}

double curve(double score, double k) { return 1 / (1 + std::exp(-k * score * std::log(10.0) / 400)); }

// The scores of the linear model for weights x.
void modelScores(const Samples& s, const std::vector<double>& x, std::vector<double>& scores) {
    scores.resize(s.size());
    for (size_t p = 0; p < s.size(); ++p) {
        double e = s.constants[p];
        for (uint32_t j = s.firstCoefficient[p]; j < s.firstCoefficient[p + 1]; ++j)
            e += s.coefficients[j] * x[s.weightIndex[j]];
        scores[p] = e;
    }
}

struct Errors {
    double train, heldOut;
};

Errors meanErrors(const Samples& s, const std::vector<double>& scores, double k) {
    double sum[2] = {0, 0};
    size_t count[2] = {0, 0};
    for (size_t p = 0; p < s.size(); ++p) {
        double d = s.results[p] - curve(scores[p], k);
        sum[s.heldOut[p]] += d * d;
        count[s.heldOut[p]]++;
    }
    return {count[0] ? sum[0] / count[0] : 0, count[1] ? sum[1] / count[1] : 0};
}

// The real evaluation of every position under the active set: the games
// played through again, the positions scored where the first pass took them.
void realScores(const TuneOptions& o, const Samples& s, std::vector<double>& scores) {
    scores.assign(s.size(), 0);
    size_t next = 0;
    GameCounts counts;
    replayGames(o.files, counts, [&](int game, int ply, int, double) {
        if (next < s.size() && s.games[next] == (uint32_t)game && s.plies[next] == ply)
            scores[next++] = fittedScore();
    });
}

// Golden-section search for the K that fits the start set best.
double fitScale(const Samples& s, const std::vector<double>& scores) {
    double a = 0.05, b = 5;
    const double r = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 60; ++i) {
        double c = b - r * (b - a), d = a + r * (b - a);
        if (meanErrors(s, scores, c).train < meanErrors(s, scores, d).train) b = d;
        else a = c;
    }
    return (a + b) / 2;
}

struct Fit {
    std::vector<double> x;
    std::vector<bool> free;
    std::vector<double> low, high;
};

void boundsOf(Fit& f, const EvalWeights& start, const std::string& fixed) {
    const int32_t* w0 = weightArray(start);
    f.low.assign(weightCount, -1000);
    f.high.assign(weightCount, 1000);
    int at = 0;
    for (int i = 0; i < weightFieldCount; ++i) {
        for (const Bounds& b : weightBounds) {
            if (strcmp(b.field, weightFields[i].name) != 0) continue;
            for (int j = 0; j < weightFields[i].count; ++j) {
                f.low[at + j] = b.low;
                f.high[at + j] = b.high;
            }
        }
        if (isFixed(fixed, weightFields[i].name))
            for (int j = 0; j < weightFields[i].count; ++j) f.low[at + j] = f.high[at + j] = w0[at + j];
        at += weightFields[i].count;
    }
    f.low[0] = f.high[0] = 100;   // the pawn
}

void descend(const Samples& s, Fit& f, double k, int iterations, std::chrono::steady_clock::time_point start) {
    const double rate = 1.0, beta1 = 0.9, beta2 = 0.999, epsilon = 1e-8;
    std::vector<double> m(weightCount, 0), v(weightCount, 0), grad(weightCount), scores;
    size_t trainCount = 0;
    for (uint8_t h : s.heldOut) trainCount += !h;
    const double factor = 2 * k * std::log(10.0) / 400 / (double)(trainCount ? trainCount : 1);
    for (int it = 1; it <= iterations; ++it) {
        modelScores(s, f.x, scores);
        std::fill(grad.begin(), grad.end(), 0.0);
        for (size_t p = 0; p < s.size(); ++p) {
            if (s.heldOut[p]) continue;
            double q = curve(scores[p], k);
            double g = (q - s.results[p]) * q * (1 - q) * factor;
            for (uint32_t j = s.firstCoefficient[p]; j < s.firstCoefficient[p + 1]; ++j)
                grad[s.weightIndex[j]] += g * s.coefficients[j];
        }
        for (int i = 0; i < weightCount; ++i) {
            if (!f.free[i]) continue;
            m[i] = beta1 * m[i] + (1 - beta1) * grad[i];
            v[i] = beta2 * v[i] + (1 - beta2) * grad[i] * grad[i];
            double mh = m[i] / (1 - std::pow(beta1, it)), vh = v[i] / (1 - std::pow(beta2, it));
            f.x[i] -= rate * mh / (std::sqrt(vh) + epsilon);
            f.x[i] = std::min(f.high[i], std::max(f.low[i], f.x[i]));
        }
        if (it % 10 == 0 || it == iterations) {
            Errors e = meanErrors(s, scores, k);
            fprintf(stderr, "tune: iteration %d/%d, error %.6f training, %.6f held out, %.0f s\n", it, iterations,
                    e.train, e.heldOut, secondsSince(start));
        }
    }
}

bool writeText(const char* name, const std::string& text) {
    FILE* file = fopen(name, "wb");
    if (!file) return false;
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && ok;
}

}  // namespace

int toolTune(int argc, char** argv) {
    TuneOptions o;
    if (!parseOptions(argc, argv, o)) {
        fprintf(stderr,
                "usage: orvek-tool tune [-weights SET | -start FILE] [-out FILE] [-seed N] [-sample PERCENT]\n"
                "                       [-holdout PERCENT] [-iterations N] [-skip PLIES] [-coverage N]\n"
                "                       [-fix FIELD,...] [-label-depth D [-label-share PERCENT]\n"
                "                       [-label-engine COMMAND [-label-jobs N] [-label-cache FILE]]] GAMES.pgn...\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    toolSetup(nullptr);
    EvalWeights initial = evalWeights;
    if (o.start) {
        std::string text, reason;
        if (!readPgnFile(o.start, text) || !parseWeightsSource(text, initial, reason)) {
            fprintf(stderr, "tune: cannot read the weights of %s%s%s\n", o.start, reason.empty() ? "" : ": ",
                    reason.c_str());
            return 1;
        }
    }
    useWeights(initial);
    clearSearchState();
    if (o.labelDepth && !createTableQuietly(labelTableMb)) {
        fprintf(stderr, "tune: cannot allocate the transposition table\n");
        return 1;
    }
    logFileName[0] = 0;   // the tool writes no debug log

    Samples s;
    if (!readGames(o, s, start)) return 1;
    if (o.labelEngine && !labelWithEngine(o, s)) return 1;
    s.firstCoefficient.push_back((uint32_t)s.weightIndex.size());
    size_t held = 0;
    for (uint8_t h : s.heldOut) held += h;
    fprintf(stderr,
            "tune: %d games read, %d duplicates, %d cut at an unreadable move; %d games used (%d held out), "
            "%zu positions (%zu held out), %.0f s\n",
            s.gamesRead, s.gamesDuplicate, s.gamesCut, s.gamesUsed, s.gamesHeldOut, s.size(), held,
            secondsSince(start));
    if (s.size() == held) {
        fprintf(stderr, "tune: no training position in the games\n");
        return 1;
    }

    Fit f;
    const int32_t* w0 = weightArray(initial);
    f.x.assign(w0, w0 + weightCount);
    boundsOf(f, initial, o.fixed);
    std::vector<int> seen(weightCount, 0);
    for (size_t p = 0; p < s.size(); ++p)
        if (!s.heldOut[p])
            for (uint32_t j = s.firstCoefficient[p]; j < s.firstCoefficient[p + 1]; ++j) seen[s.weightIndex[j]]++;
    f.free.assign(weightCount, false);
    int freeCount = 0;
    for (int i = 0; i < weightCount; ++i) {
        f.free[i] = seen[i] >= o.coverage && f.low[i] < f.high[i];
        freeCount += f.free[i];
        f.x[i] = std::min(f.high[i], std::max(f.low[i], f.x[i]));
    }

    std::vector<double> scores;
    realScores(o, s, scores);
    double k = fitScale(s, scores);
    Errors before = meanErrors(s, scores, k);
    fprintf(stderr, "tune: K %.4f; %d of %d weights free; error %.6f training, %.6f held out\n", k, freeCount,
            weightCount, before.train, before.heldOut);

    descend(s, f, k, o.iterations, start);

    EvalWeights fitted = initial;
    int32_t* w = weightArray(fitted);
    for (int i = 0; i < weightCount; ++i) w[i] = (int32_t)std::lround(f.x[i]);
    useWeights(fitted);
    realScores(o, s, scores);
    Errors after = meanErrors(s, scores, k);
    useWeights(initial);
    double seconds = secondsSince(start);

    char labelText[200] = "the results";
    if (o.labelDepth)
        snprintf(labelText, sizeof labelText, "%s%sdepth-%d search scores (%d%%) and the results",
                 labelEngineName.c_str(), o.labelEngine ? "'s " : "", o.labelDepth, o.labelShare);
    std::string labels = labelText;
    char header[1024];
    snprintf(header, sizeof header,
             "// Evaluation weights fitted by \"orvek-tool tune\" (seed %llu) to %s of %d games,\n"
             "// %zu quiet positions of which %zu held out: scaling K %.4f, mean squared error\n"
             "// training %.6f -> %.6f, held out %.6f -> %.6f. Generated: edit by tuning again.\n",
             (unsigned long long)o.seed, labels.c_str(), s.gamesUsed, s.size(), held, k, before.train, after.train, before.heldOut,
             after.heldOut);
    std::string comment = header;
    if (!o.fixed.empty()) comment += "// Kept at their start values: " + o.fixed + ".\n";
    if (!writeText(o.out, weightsSource(fitted, "tunedWeights", comment))) {
        fprintf(stderr, "tune: cannot write %s\n", o.out);
        return 1;
    }
    printf("games %d\ngames held out %d\npositions %zu\npositions held out %zu\nweights fitted %d\n", s.gamesUsed,
           s.gamesHeldOut, s.size(), held, freeCount);
    printf("scaling K %.4f\n", k);
    printf("training error %.6f -> %.6f\nheld-out error %.6f -> %.6f\n", before.train, after.train, before.heldOut,
           after.heldOut);
    printf("seconds %.0f\nwritten %s\n", seconds, o.out);
    return 0;
}
