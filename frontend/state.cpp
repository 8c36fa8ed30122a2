// The front end's global state: protocol flags and clocks, the interrupt
// flag and the output text of the current token.
#include "frontend/state.h"

#include "platform/clock.h"
#include "search/timecontrol.h"

FrontEndState frontEnd;
volatile sig_atomic_t stopRequested = 0;
char outputText[outputTextSize];

int centiseconds() { return (int)(tickMilliseconds() / 10); }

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
