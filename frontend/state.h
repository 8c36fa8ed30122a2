// Front-end state shared by the main loop, the command interpreter, the game
// flow, the root search and the time control, and the buffers of one token.
#pragma once

#include <csignal>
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
    int searchStartCs;
};
extern FrontEndState frontEnd;

extern volatile sig_atomic_t stopRequested;

const int tokenSize = 256;          // one token of at most 255 characters
const int outputTextSize = 1024;    // longest message plus a 255-character token, or a move
extern char outputText[outputTextSize];

const char* const bannerLine = "Orvek v2.2.2 ZK\n";

// The millisecond tick counter divided by 10.
int centiseconds();

// Sets the front-end record to its start-up values.
void resetFrontEnd();
