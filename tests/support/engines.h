// The engine programs under test and the texts every session starts with.
#pragma once

#include <string>
#include <vector>

#include "support/runner.h"

struct EngineProgram {
    std::string name;   // "orvek64" or "orvek32"
    std::string path;
};

// orvek64, and orvek32 when it is built and can run here (else the test is
// marked skipped, with the reason).
std::vector<EngineProgram> enginePrograms();
// orvek-tool, and orvek-tool32 on the same terms.
std::vector<std::string> toolPrograms();

// The command line that starts Debian's Fairy-Max as an opponent, or "" when
// it is not installed. Fairy-Max 5.0b answers xboard's "computer" with an
// error and then, with address randomisation on, crashes about half the
// time; started with it off (setarch -R) it plays on.
std::string fairyMaxCommand();

extern const char* const engineBanner;
// The table lines of "-h 1", the size the sessions run with.
extern const char* const smallTableLines;

// The engine started in dir with the small table ("-h 1"), no input yet.
ProgramRun engineRun(const EngineProgram& engine, const std::string& dir);

// Runs a program in dir with the given input and arguments.
ProgramResult runSession(const EngineProgram& engine, const std::string& dir, const std::string& input,
                         std::vector<std::string> args = {"-h", "1"},
                         std::vector<std::pair<std::string, std::string>> env = {});

// Runs input, then "quit", on every engine program in a scratch directory
// and expects exit status 0 and exactly `expected` on standard output.
void expectSessionOutput(const std::string& input, const std::string& expected);
