/*
 * Runs the front end inside the test process and records what it does. prepareFrontEnd comes
 * first: it enters the scratch directory, builds the tables on its first call and sets the state
 * anew on each later one. After that, feedInput supplies standard input through a pipe, and
 * sendToken hands a token to processToken while captureStdout holds file descriptor 1. The read
 * end of the current pipe is kept between calls, so a new feed replaces the old one.
 */
#include "support/frontend_harness.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

#include "board/fen.h"
#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"
#include "frontend/gameflow.h"
#include "frontend/state.h"
#include "platform/input.h"
#include "platform/log.h"
#include "search/stats.h"
#include "support/runner.h"

namespace {

int inputReadEnd = -1;

// One scratch working directory for the whole test program, removed when
// the program ends.
void enterScratchDirectory() {
    static ScratchDir scratch;
    static bool entered = false;
    if (!entered) {
        if (chdir(scratch.path.c_str()) != 0) abort();
        entered = true;
    }
}

}  // namespace

void prepareFrontEnd() {
    static bool tablesBuilt = false;
    enterScratchDirectory();
    if (!tablesBuilt) {
        buildHighBit16();
        generateKeys();
        tablesBuilt = true;
    }
    resetFrontEnd();
    resetPosition();
    setupPosition();
    sideToMove = White;
    clearSearchStacks();
    chooseLogFile();
    // With no text the pipe is empty and its writer closed, so a read finds end of file at once
    // instead of waiting.
    feedInput("");
}

void setupFen(const char* fen) {
    char error[256];
    ASSERT_TRUE(loadFen(fen, error)) << fen << ": " << error;
}

void feedInput(const std::string& text) {
    if (inputReadEnd >= 0) close(inputReadEnd);
    int fds[2];
    if (pipe(fds) != 0) abort();
    // Test inputs are small: they fit the pipe at once.
    if (write(fds[1], text.data(), text.size()) != (ssize_t)text.size()) abort();
    // While a write end stays open, a reader that has used up the text would block rather than see
    // end of file.
    close(fds[1]);
    inputReadEnd = fds[0];
    resetInputReader(inputReadEnd);
}

std::string captureStdout(const std::function<void()>& f) {
    // Text still buffered from before the call must go to the real output, or it would land in the
    // capture.
    fflush(stdout);
    FILE* capture = tmpfile();
    int saved = dup(1);
    dup2(fileno(capture), 1);
    f();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    rewind(capture);
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, capture)) > 0) text.append(chunk, n);
    fclose(capture);
    return text;
}

TokenOutcome sendToken(const char* token) {
    TokenOutcome outcome;
    outcome.printed = captureStdout([&] { outcome.moved = processToken(token, outputText); });
    outcome.text = outputText;
    return outcome;
}

std::string currentLog() { return readFile(logFileName); }
