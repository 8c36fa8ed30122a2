// Playing below full strength, for people: a node budget per move and a
// random choice among the root moves that score within a margin of the
// best, both growing as the level falls. The whole level table lives in
// strength.cpp so that it can be re-tuned from match results.
#pragma once

#include <cstdint>
#include <vector>

#include "search/think.h"

// The levels offered, in Elo; at the strongest the engine plays at its full
// strength. Below the table's lowest budget the search ends on a depth: the
// node limit is only looked at every few hundred nodes.
const int weakestElo = 800;
const int strongestElo = 1850;

// What a level does to the search.
struct StrengthLevel {
    int elo;
    int depth;        // last iteration of the search; 0 = none
    uint32_t nodes;   // node budget of the search (and again of the choice); 0 = none
    int margin;       // centipawns below the best that a move may score and still be played
    int halving;      // centipawns below the best that halve a move's chance
    int choices;      // the most moves that take part in the draw
};

// The level in force: off at start-up.
struct StrengthSetting {
    bool limited;
    int elo;
};
extern StrengthSetting strength;

bool isValidElo(int elo);
// The table's level for elo (inside weakestElo..strongestElo), interpolated
// between its rows.
StrengthLevel strengthLevel(int elo);

// Adds the level in force to a search's limits; without a level, or in
// analysis, the limits stay as they are.
void applyStrength(ThinkLimits& limits);

// think's hook: replaces the move found by one drawn among the root moves
// within the level's margin.
void chooseWeakerMove(int side);

// The scoring pass's search of one root move at `depth` inside
// (alpha, infinity), as the root search does it: a null-window test, then
// the exact score of a move that passes it. Its line is left in pvRows[1].
int scoreRootMove(MoveEntry& entry, int depth, int side, int alpha);

// The random draw. Seeded on first use from the environment variable
// ORVEK_STRENGTH_SEED when it holds a number (repeatable games for tests),
// else from the clock.
uint64_t strengthRandom();
// Starts the draw afresh from `seed` (runs that must repeat themselves).
void seedStrengthRandom(uint64_t seed);

// One candidate of the draw: its score from the mover's side.
struct ScoredMove {
    Move move;
    int score;
};
// The index of the move drawn among `moves`: the `choices` best that score
// within `margin` of the best take part, each with a chance that halves for
// every `halving` centipawns below the best. `draw` is a random number.
int drawMove(const std::vector<ScoredMove>& moves, int margin, int halving, int choices, uint64_t draw);
