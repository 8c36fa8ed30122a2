// The front end's global state: protocol flags and clocks, the interrupt
// flag, the book directory and the output text of the current token.
#include "frontend/frontend.h"

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "search/timecontrol.h"

FrontEndState frontEnd;
volatile sig_atomic_t stopRequested = 0;
char bookDirectory[256];
char outputText[outputTextSize];

int centiseconds() { return (int)(tickMilliseconds() / 10); }

const char* bookPath(const char* name) {
    static char path[sizeof bookDirectory + 256];
    size_t length = strlen(bookDirectory);
    if (length == 0)
        snprintf(path, sizeof path, "%s", name);
    else if (bookDirectory[length - 1] == '/')
        snprintf(path, sizeof path, "%s%s", bookDirectory, name);
    else
        snprintf(path, sizeof path, "%s/%s", bookDirectory, name);
    return path;
}

void resetFrontEnd() {
    frontEnd = FrontEndState();
    frontEnd.post = true;
    frontEnd.whisper = true;
    frontEnd.time = defaultClockCs;
    frontEnd.otime = defaultClockCs;
    frontEnd.movesPerControl = defaultMovesPerControl;
    stopRequested = 0;
    outputText[0] = 0;
}
