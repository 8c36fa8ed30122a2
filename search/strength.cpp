// Weaker play on request. The search stops at a fixed depth or on a node
// budget; then every root move is searched once more, one ply shallower
// (cheap: the table still holds the deeper search), and the move to play is drawn among those that score
// within the level's margin of the best, the best move keeping the largest
// chance. A found mate is always played. Mistakes therefore stay the kind a
// person makes (a move a little worse than the best, a short horizon), not
// random blunders, and only legal root moves are ever drawn.
#include "search/strength.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>

#include "platform/log.h"
#include "search/scores.h"
#include "search/stats.h"
#include "search/timecontrol.h"

StrengthSetting strength = {false, strongestElo};

namespace {

// Elo (on Stockfish's UCI_Elo scale, at 40 moves in 1 minute) to weakening.
// Between rows the margin, the halving and the choices are interpolated
// linearly, the node budget geometrically where both rows have one; the
// depth is the lower row's, capped by the higher row's budget when only that
// row has one, so that no level searches more than a stronger one. The last
// row is the full strength. Re-tune the figures from
// tools/ladder.sh results.
const StrengthLevel levels[] = {
    // elo  depth nodes   margin halving choices
    {800, 1, 0, 300, 100, 8},
    {1000, 2, 0, 200, 60, 6},
    {1200, 3, 0, 120, 35, 5},
    {1400, 4, 0, 113, 27, 5},
    {1600, 0, 35000, 52, 12, 3},
    {1800, 0, 120000, 30, 8, 3},
    {strongestElo, 0, 0, 0, 0, 1},
};
const int levelCount = sizeof levels / sizeof levels[0];

const int fullChance = 1 << 12;

std::mt19937_64& generator() {
    static std::mt19937_64 engine = [] {
        const char* given = getenv("ORVEK_STRENGTH_SEED");
        char* end = nullptr;
        unsigned long long seed = given ? strtoull(given, &end, 10) : 0;
        if (!given || !*given || *end)
            seed = (unsigned long long)std::chrono::system_clock::now().time_since_epoch().count();
        return std::mt19937_64(seed);
    }();
    return engine;
}

// The chance of a move `below` centipawns under the best, out of fullChance:
// halved for every `halving` centipawns, linear in between.
uint64_t chanceOf(int below, int halving) {
    if (halving <= 0) return below <= 0 ? fullChance : 0;
    int halvings = below / halving, rest = below % halving;
    if (halvings >= 12) return 1;
    uint64_t high = fullChance >> halvings, low = high >> 1;
    return high - (high - low) * (uint64_t)rest / (uint64_t)halving;
}

struct Candidate {
    ScoredMove scored;
    MoveEntry line[maxSearchPly + 1];
};

// The search state the scoring pass borrows and gives back.
struct Borrowed {
    uint32_t nodeLimit;
    int32_t budget, extension, rootAlpha, rootBeta, rootScore;
    int32_t up;
};

// The clock the scoring pass may use: half a budget more than the search,
// never past the front end's hard limit.
int32_t scoringBudget() {
    int32_t budget = timeBudget + timeBudget / 2;
    if (thinkLimits.hardLimitCs > 0) budget = std::min(budget, thinkLimits.hardLimitCs);
    return std::max(budget, timeBudget);
}

}  // namespace

int scoreRootMove(MoveEntry& entry, int depth, int side, int alpha) {
    root_alpha = alpha;
    root_beta = infinity;
    int v = searchRootMove(entry, depth, side, alpha, infinity, false);
    if (v > alpha) extendPvRow(1);
    return v;
}

bool isValidElo(int elo) { return elo >= weakestElo && elo <= strongestElo; }

StrengthLevel strengthLevel(int elo) {
    elo = std::min(std::max(elo, levels[0].elo), strongestElo);
    int i = 0;
    while (i + 1 < levelCount && levels[i + 1].elo <= elo) i++;
    StrengthLevel level = levels[i];
    level.elo = elo;
    if (i + 1 >= levelCount || elo == levels[i].elo) return level;
    const StrengthLevel& low = levels[i];
    const StrengthLevel& high = levels[i + 1];
    double t = double(elo - low.elo) / double(high.elo - low.elo);
    if (low.nodes > 0 && high.nodes > 0)
        level.nodes = (uint32_t)(low.nodes * std::pow(double(high.nodes) / low.nodes, t) + 0.5);
    else if (high.nodes > 0)
        level.nodes = high.nodes;
    level.margin = low.margin + (int)((high.margin - low.margin) * t);
    level.halving = low.halving + (int)((high.halving - low.halving) * t);
    level.choices = low.choices + (int)((high.choices - low.choices) * t);
    return level;
}

void applyStrength(ThinkLimits& limits) {
    if (!strength.limited || limits.analysis) return;
    StrengthLevel level = strengthLevel(strength.elo);
    limits.threads = 1;   // a level is a node count and a depth: one thread keeps them what they say
    if (level.depth > 0 && (limits.maxDepth == 0 || limits.maxDepth > level.depth)) limits.maxDepth = level.depth;
    if (level.nodes > 0 && (limits.nodeLimit == 0 || limits.nodeLimit > level.nodes)) limits.nodeLimit = level.nodes;
    if (level.margin > 0) limits.chooseMove = chooseWeakerMove;
}

uint64_t strengthRandom() { return generator()(); }

void seedStrengthRandom(uint64_t seed) { generator().seed(seed); }

int drawMove(const std::vector<ScoredMove>& moves, int margin, int halving, int choices, uint64_t draw) {
    if (moves.empty()) return -1;
    // The ranks by score, the earlier move first among equals.
    std::vector<int> order(moves.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = (int)i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return moves[a].score > moves[b].score; });
    int best = moves[order[0]].score;
    std::vector<uint64_t> chance(moves.size(), 0);
    uint64_t total = 0;
    for (int rank = 0; rank < (int)order.size() && rank < std::max(choices, 1); rank++) {
        int i = order[rank];
        int below = best - moves[i].score;
        if (below <= margin) chance[i] = chanceOf(below, halving);
        total += chance[i];
    }
    uint64_t pick = draw % total;
    for (size_t i = 0; i < moves.size(); i++) {
        if (pick < chance[i]) return (int)i;
        pick -= chance[i];
    }
    return 0;
}

void chooseWeakerMove(int side) {
    StrengthLevel level = strengthLevel(strength.elo);
    MoveEntry found = pvRows[1][0];
    MoveList& root = position.moveLists[1];
    if (level.margin <= 0 || root.count < 2 || stopRequested) return;
    if (found.score >= mateFound || found.score <= -mateFound) return;

    Borrowed saved = {thinkLimits.nodeLimit, timeBudget, timeextension, root_alpha, root_beta, root_score, timeUp};
    int foundLast = pvLast[1];
    static std::vector<Candidate> candidates;
    candidates.clear();
    Candidate first;
    first.scored = ScoredMove{found.move, found.score};
    std::copy(pvRows[1], pvRows[1] + maxSearchPly + 1, first.line);
    candidates.push_back(first);

    // One ply less than the last iteration that was not cut short: the
    // table still holds most of the answers.
    int depth = std::max(1, (int)iterationDepth - (timeUp ? 2 : 1));
    // The pass gets three times the search's budget, and its own clock.
    uint32_t spent = (uint32_t)searchStats.nodeCount;
    thinkLimits.nodeLimit = spent + 3 * std::max<uint32_t>(std::max(level.nodes, spent), 256);
    timeBudget = scoringBudget();
    timeextension = timeBudget;   // no extension on top
    timeUp = 0;

    int floor = found.score - level.margin - 1;
    int searched = 1;
    for (int i = 0; i < root.count; i++) {
        MoveEntry entry = root.entries[i];
        if (entry.move == found.move) continue;
        int v = scoreRootMove(entry, depth, side, floor);
        if (timeUp || stopRequested) break;   // the move was not searched to the end
        searched++;
        if (v <= floor) continue;
        Candidate c;
        // Shallower than the search's own score: never above it, so the move
        // found keeps the best chance.
        c.scored = ScoredMove{entry.move, std::min(v, found.score)};
        std::copy(pvRows[1], pvRows[1] + maxSearchPly + 1, c.line);
        candidates.push_back(c);
    }

    thinkLimits.nodeLimit = saved.nodeLimit;
    timeBudget = saved.budget;
    timeextension = saved.extension;
    root_alpha = saved.rootAlpha;
    root_beta = saved.rootBeta;
    root_score = saved.rootScore;
    timeUp = saved.up;

    std::vector<ScoredMove> scored;
    for (const Candidate& c : candidates) scored.push_back(c.scored);
    int chosen = drawMove(scored, level.margin, level.halving, level.choices, strengthRandom());
    const Candidate& pick = candidates[chosen];
    std::copy(pick.line, pick.line + maxSearchPly + 1, pvRows[1]);
    pvRows[1][0] = MoveEntry{pick.scored.move, pick.scored.score};
    pvLast[1] = chosen == 0 ? foundLast : depth;
    char text[8];
    moveText(pick.scored.move, text, true);
    logLine("Niveau %d: %s parmi %d coups (marge %d, %d/%d coups vus a %d)", level.elo, text, (int)candidates.size(),
            level.margin, searched, root.count, depth);
}
