// Driving a UCI dialogue with the real programs, and reading its info and
// bestmove lines as GUIs read them.
#pragma once

#include <string>
#include <vector>

#include "support/engines.h"
#include "support/referee.h"
#include "support/runner.h"

std::vector<std::string> linesOf(const std::string& text);
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix);

// One field of an info line ("nodes", "time", "depth", "multipv" ...): the
// word after its name, "" when the line has none.
std::string field(const std::string& line, const std::string& name);
// The moves after "pv", as one text; "" when the line has none.
std::string pvOf(const std::string& line);
// A move in long algebraic notation, as a regular expression.
extern const std::string moveWord;

// An info line of a search as GUIs read it: the search's figures and line
// ("info depth D seldepth S [multipv K] score ... time ... nodes ... nps ...
// hashfull H [pv ...]"), or the root move under way ("info depth D currmove
// M currmovenumber N").
bool wellFormedInfo(const std::string& line);
bool isCurrMoveLine(const std::string& line);

std::string bestMoveLine(const std::string& out);
std::string bestMove(const std::string& out);
// The last info line with a score ("" when none).
std::string lastInfo(const std::string& out);

// Every move word of every info and bestmove line of one search's output,
// replayed from `root` by the referee: the failures, described.
std::vector<std::string> unplayableUciLines(const std::string& out, const RefereeBoard& root);

// A UCI session on one program, driven line by line.
struct UciSession {
    UciSession(const EngineProgram& engine, const std::string& dir, std::vector<std::string> args = {"-h", "1"},
               std::string home = "");
    // Sends the lines and waits for the next complete "bestmove" line;
    // returns the output from the sending on, "" when none came.
    std::string untilBestMove(const std::string& lines, int timeoutMs = 60000);
    InteractiveProgram program;
};
