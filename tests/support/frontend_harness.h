// In-process driving of the front end: engine tables prepared once with the
// generated keys, standard input fed from a pipe through the engine's own
// reader, and standard output captured around a call.
#pragma once

#include <functional>
#include <string>

// Start position, White to move, front-end flags at their start-up values,
// no book; the working directory is a scratch directory for the debug logs.
void prepareFrontEnd();
// Sets up a FEN (fails the test on a bad one).
void setupFen(const char* fen);
// Everything the engine will read from standard input from now on.
void feedInput(const std::string& text);
// Runs f with file descriptor 1 redirected; returns what it printed.
std::string captureStdout(const std::function<void()>& f);

struct TokenOutcome {
    bool moved;            // processToken's result
    std::string text;      // outputText afterwards
    std::string printed;   // what processToken printed itself
};
TokenOutcome sendToken(const char* token);
// The debug log written so far in the scratch directory's current file.
std::string currentLog();
