// The front end's global state: protocol flags and clocks and the output
// text of the current token.
#include "frontend/state.h"

#include "search/timecontrol.h"

FrontEndState frontEnd;
char outputText[outputTextSize];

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
