/*
 * Pairs each target name with the function that runs it, and derives the count from the table
 * itself.
 */
#include "fuzz/harness.h"

const FuzzTarget fuzzTargets[] = {
    {"frontend", fuzzFrontEnd},     {"san", fuzzSanMove},   {"positionfile", fuzzPositionFile},
    {"booksource", fuzzBookSource}, {"bookfile", fuzzBookFile}, {"keyfile", fuzzKeyFile},
    {"fen", fuzzFen},               {"polyglotbook", fuzzPolyglotBook},
};
const int fuzzTargetCount = sizeof fuzzTargets / sizeof fuzzTargets[0];
