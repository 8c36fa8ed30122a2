// Front-end state shared by the main loop, the command interpreter and the
// game flow, and the buffers of one token. The search sees none of it: the
// game flow hands it the flags and clocks it needs in its own limits.
#pragma once

#include <cstdint>

struct FrontEndState {
    bool xboardMode;
    bool force;
    bool analyzeMode;
    bool editMode;
    bool editColor;        // true = White
    bool engineToMove;
    bool post;
    bool whisper;
    int time;              // engine's clock, centiseconds
    int otime;             // opponent's clock, centiseconds
    int movesPerControl;
};
extern FrontEndState frontEnd;

const int tokenSize = 256;          // one token of at most 255 characters
const int outputTextSize = 1024;    // longest message plus a 255-character token, or a move
extern char outputText[outputTextSize];

const char* const bannerLine = "Orvek v2.2.2 ZK\n";

// Sets the front-end record to its start-up values.
void resetFrontEnd();
