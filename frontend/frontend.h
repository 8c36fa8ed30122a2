// Front-end state shared by the main loop, the command interpreter, the game
// flow, the root search and the time control.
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
extern char bookDirectory[256];
extern char outputText[outputTextSize];

const char* const bannerLine = "Orvek v2.2.2 ZK\n";

// The millisecond tick counter divided by 10.
int centiseconds();

// Sets bookDirectory at start-up: ORVEKHOME when it is set; else empty (the
// working directory) when the working directory holds book.bin or bookc.bin;
// else the data directory installed with the program, when it exists.
void chooseBookDirectory();

// Path of a book file: the name inside bookDirectory, or the bare name when
// bookDirectory is empty. The result lives in a static buffer.
const char* bookPath(const char* name);

// Sets the front-end record to its start-up values.
void resetFrontEnd();

// Program entry and main loop; returns the exit code.
int runEngine(int argc, char** argv);

// Move input and game flow: true when the engine moved (outputText holds
// its move). Returns false with the message or result in outputText.
bool processToken(const char* token, char* output);
// After an engine move that ended the game: the result line the reply step
// announces for the other side ("1-0 {White mates}", "1/2-1/2\n", ...),
// printed after the move line; empty while the game goes on.
const char* engineMoveResult();
// In analysis mode, whether the last token left a position to analyse
// that it did not search itself: one it set up ("analyze", "new", a loaded
// or edited position, "white", "black", "remove"), or the one whose
// analysis it broke off.
bool analysisDue();
// Analyses the current position now, as the reply step does in analysis
// mode: true after the search, false with the announcement in output when
// there is nothing to analyse (mate, stalemate, a draw, an illegal position).
bool analyseNow(char* output);

// The user's move in coordinate notation (e2e4, e1g1, e7e8q), checked and
// played for the side to move; false with the refusal in output.
bool playUserMove(const char* token, char* output);

// Command interpreter: true when the token was a command it handled.
bool interpretCommand(const char* token, char* output);

// Board editor and position file loader.
void editToken(const char* token, char* output);
bool loadPosition(const char* fileName);

// Whether the position can be played from: one king per side, no pawn on
// the first or last rank, and the side that is not to move not in check.
bool positionIsSane();
