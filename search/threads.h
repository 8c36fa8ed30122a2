// The search threads. A search with more than one thread is a parallel
// search on the shared transposition table: the helpers search the same root
// with staggered depths and leave what they find in the table, where the
// main thread, the one that called think(), finds it. Only the main thread
// prints, polls the clock and the input, and decides the move.
//
// What a thread owns is its thread-local state, the same records a search
// with one thread uses, each thread its own copy:
//   position             the position record with its search stacks, killer
//                        slots, move lists and attack tables (board)
//   searchStats          its counters, the node count among them (eval)
//   pawn cache, whiteRearPawnRow, blackRearPawnRow            (eval)
//   pvRows, pvLast, pickStage, deepestPly                      (search)
//   iterationDepth, root_alpha, root_beta, root_score, prev_root_score
// Shared by all: the transposition table (lock-free, search/ttable.h), the
// limits and flags (thinkLimits, stopRequested, timeUp), the weights, the
// book and the keys; only the main thread writes them during a search.
#pragma once

#include <atomic>
#include <cstdint>

// At least as many as the largest machines people run engines on.
const int largestThreadCount = 1024;

// The threads a search uses: the main thread and threadCount - 1 helpers,
// started now (or ended), so that the next search starts at once. Returns
// the count in use: fewer when the system starts no more threads.
int setSearchThreads(int threadCount);
int searchThreadCount();

// Inside think(): the helpers copy the main thread's position, which must
// hold the root move list ready, and search it until stopHelpers(). The main
// thread's position may change once startHelpers returns.
// Wakes `count` helpers (at most the pool's); the others stay parked.
void startHelpers(int side, int count);
// Ends the helpers' search and waits until none touches the table any more.
void stopHelpers();

// True in the thread that called think() (and in every thread that is no
// helper); false in helpers.
bool isMainSearchThread();
// Set once the main thread ends the search; every node reads it.
extern std::atomic<bool> helpersStop;

// Whether helper `index` leaves iteration d to the other threads.
bool helperSkipsDepth(int index, int d);
// An xboard status request stops the main thread's search a moment: a
// helper waits until it goes on (or the helpers are called back).
void waitOutStatusRequest();

// A helper publishes its node count every few hundred nodes.
void publishHelperNodes();
// The nodes of the search under way: the main thread's count and the last
// counts the helpers published, summed the way the counters wrap.
int32_t totalNodes();
