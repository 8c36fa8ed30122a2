// Root search with iterative deepening, aspiration windows and thinking output.
#pragma once

#include <cstdint>
#include "board/position.h"
#include "search/scores.h"
#include "search/timecontrol.h"

// The iteration under way and its root window, each search thread's own.
extern thread_local int32_t iterationDepth;
extern thread_local int32_t root_alpha, root_beta, root_score, prev_root_score;

// The two searches: the specified one (the default) and the full-strength
// one of search/full/, which orders, reduces and prunes the way current
// engines do. Both read the same limits and print through the same output.
enum SearchProfile { ClassicSearch, FullSearch };

// What the search reports to a front end that prints its own thinking.
enum ThinkEvent {
    ThinkNewBest,        // a root move raised alpha: pvRows[1] is the new line
    ThinkFailHigh,       // the aspiration window failed high (after its ThinkNewBest)
    ThinkFailLow,        // the first root move failed low; pvRows[1] is unchanged
    ThinkIterationDone,  // iteration `depth` ended (cut short when timeUp or stopRequested)
    ThinkRootMove,       // the root move at the root list's cursor is about to be searched
};

// The search's limits and flags, filled in by whoever starts a search: the
// console and xboard front end, the UCI front end, the developer tool. The
// search reads nothing else of theirs.
// The fields from `nodeLimit` to `filterRootMoves` are the UCI front end's
// hooks; zero leaves the search exactly as it is without them.
struct ThinkLimits {
    int maxDepth;        // 0 = no limit beyond the engine's own
    bool pollInput;      // false: never look at standard input
    bool useBook;
    bool useClock;       // false: the time budget never runs out
    bool quiet;          // true: no thinking output at all (the benchmark)
    uint32_t nodeLimit = 0;    // the search stops soon after this many nodes
    int32_t budgetCs = 0;      // the time budget, instead of the share of the clock
    int32_t hardLimitCs = 0;   // the extension never takes the budget past this
    int32_t incrementCs = 0;   // the clock's increment a move, part of the budget
    // Input is waiting: the front end reads and answers it; true ends the search.
    bool (*onInput)() = nullptr;
    void (*onEvent)(ThinkEvent event, int depth) = nullptr;
    // Narrows the legal root moves before the book and the search see them.
    void (*filterRootMoves)(MoveList& list) = nullptr;
    // The game's state, as the console and xboard front end sees it.
    bool analysis = false;       // analysis: no book, no clock, no end at a mate
    bool xboardOutput = false;   // thinking lines for xboard, else for the console
    bool post = true;            // xboard: thinking lines wanted
    int32_t clockCs = defaultClockCs;                   // the engine's clock
    int32_t movesPerControl = defaultMovesPerControl;   // 0 counts as the default
    // After a search (not a book move): may replace the move found in
    // pvRows[1] by another legal root move (playing below full strength).
    void (*chooseMove)(int side) = nullptr;
    // Root lines to find (MultiPV, search/multipv.h); 1 is the plain search.
    int32_t multiPv = 1;
    // Threads the search may use, this one included, as far as the pool of
    // search/threads.h has them; 1 searches alone.
    int32_t threads = 1;
    SearchProfile profile = ClassicSearch;
};
extern ThinkLimits thinkLimits;

// Forgets everything a previous search left: the search stacks, the killers,
// the root scores and the statistics (not the transposition table).
void clearSearchState();


// Chooses the move of `side`; bookScore for a book move, else the best score.
// The move is pvRows[1][0].
int think(int side);
// The full search runs this search: chosen, and one line wanted (MultiPV
// passes are the classic search's).
bool fullSearchChosen();
// After a search stopped by input or a signal: true when it goes on (an
// xboard status request was answered); the input is read here.
bool resumesAfterStop(int d);
// Whether the iterations end after depth d with `score`: a mate found
// (announced at the console) or suffered, outside analysis; a single legal
// move; a draw deep down.
bool iterationsEnd(int d, int score);
int rootSearch(int depth, int side, int alpha, int beta);
// The search of one root move at `depth` inside (alpha, beta), with its
// check extension: in the full window, or first with a null window above
// alpha and again in full when it lands inside. The score is left in
// entry.score and searchLine[1]; the line below it in pvRows[2]. The root
// window the nodes below recognise (root_alpha, root_beta) is the caller's.
int searchRootMove(MoveEntry& entry, int depth, int side, int alpha, int beta, bool fullWindow);
// A helper thread's part of the search under way (search/threads.h): its own
// iterations over the root list it copied, until helpersStop.
void helperSearch(int side, int index);
// Prints the first `length` moves of pvRows[1] as the new best line of
// iteration `depth` (the main thread only).
void printBestLine(int depth, int length);
// The fail-high ("++ e2e4!") or fail-low ("-- e2e4?") line for the root
// move at the cursor of the root list, with root_score (the main thread only).
void printRootFailure(int d, bool high);
// Which root move is under way: a status line for the interface in
// analysis, an overwritten progress mark at the console.
void printProgress(const MoveList& list);
// The moves pvText shows of a row: pvLast[depth], within the row.
int pvTextLength(int depth);
// Moves of a principal-variation row as "e2e4 e7e5 " text (at least 6 * 61 + 1
// bytes): the first pvLast[depth] entries, as far as they can be played in
// turn from the current position with `side` to move.
void pvText(const MoveEntry* row, int depth, int side, char* text);
