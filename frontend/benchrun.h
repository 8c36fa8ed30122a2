// "orvek64 bench [DEPTH [HASH]]": the search benchmark from the command
// line, as distributed test frameworks run it after building the engine.
#pragma once

// True when the arguments ask for the benchmark (the first one is "bench").
bool isBenchRun(int argc, char** argv);
// Runs it with the generated keys and no book or log, prints each
// position's line, then "time T ms" and "N nodes R nps" (the last line, as
// the frameworks read it); returns the exit code.
int runBenchFromArguments(int argc, char** argv);
