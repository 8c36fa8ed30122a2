// orvek-tool: developer commands on the engine's own core.
#pragma once

#include <string>

#include "search/think.h"

// Each command gets the arguments after its name; returns the exit code.
int toolPerft(int argc, char** argv);
int toolEval(int argc, char** argv);
int toolSearch(int argc, char** argv);
int toolBench(int argc, char** argv);
int toolEpd(int argc, char** argv);
int toolPgn2book(int argc, char** argv);
int toolBookinfo(int argc, char** argv);
int toolTables(int argc, char** argv);
int toolTune(int argc, char** argv);
int toolAnnotate(int argc, char** argv);
int toolWdlfit(int argc, char** argv);

// Prepares the engine's tables and the generated keys (never bookc.bin, so
// that results do not depend on the directory; no book) and sets up the FEN,
// or the start position when fen is null. Prints the error on standard error
// and returns false on a malformed FEN.
bool toolSetup(const char* fen);

// Takes every "-weights NAME" pair out of the arguments and makes that set
// active (the last one counts); returns the count of the arguments left, or
// -1 after printing why when a name is missing or unknown.
int takeWeightsOption(int argc, char** argv);

// The profile of the tool's searches, classic unless "-search" says otherwise;
// the commands that fill in the search's limits copy it.
extern SearchProfile toolProfile;
// Takes every "-search NAME" pair out of the arguments and makes that profile
// the searches' (the last one counts), with its weights (eval/weights.h
// defaultWeightSet); returns the count of the arguments left, or -1 after
// printing why when a name is missing or unknown. Taken before "-weights",
// which then wins over the profile's weights.
int takeSearchOption(int argc, char** argv);

// The score of `side`, to move in the current position, searched to `depth`
// by the tool's profile without output (0: the quiescence search alone).
// The table is the caller's: clear it between unrelated positions.
int toolSearchScore(int side, int depth);

// Makes the search's table of sizeMb MB without the size report the engine
// prints on standard output, where a command's own results go.
bool createTableQuietly(int sizeMb);

// A FEN may come as one argument or spread over several: joins them with spaces.
std::string joinArguments(int argc, char** argv);
// A whole decimal number from low to high (the options' values); false for
// anything else, trailing characters included.
bool readNumber(const char* text, int low, int high, int* value);
