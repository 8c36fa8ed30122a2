// orvek-tool: developer commands on the engine's own core.
#pragma once

// Each command gets the arguments after its name; returns the exit code.
int toolPerft(int argc, char** argv);
int toolEval(int argc, char** argv);
int toolSearch(int argc, char** argv);
int toolBench(int argc, char** argv);
int toolPgn2book(int argc, char** argv);
int toolBookinfo(int argc, char** argv);

// Prepares the engine's tables and keys (no book unless asked) and sets up
// the FEN, or the start position when fen is null. Prints the error and
// returns false on a malformed FEN.
bool toolSetup(const char* fen);
