// Program entry and the main loop over input tokens.
#pragma once

// Start-up, then the loop until "quit" or the end of input; returns the
// exit code.
int runEngine(int argc, char** argv);

// One turn of the loop: the console prompt, then the next non-empty token
// (logged); at the end of the input the token is "quit".
void readToken(char* token);

// Called, when given, at fixed points of a turn, so that a caller can check
// the engine between them.
struct TokenHooks {
    void (*afterAnswer)(bool moved);   // the token's answer or the engine's move is printed
    void (*afterAnalysis)();           // the analysis the token left has run
};
// The rest of the turn: "uci" switches to the UCI mode for the rest of the
// run; anything else goes to the game flow, whose answer or move is printed,
// and in analysis mode the position the token left is analysed. False when
// the loop ends ("quit", or after the UCI mode).
bool handleInputToken(const char* token, const TokenHooks* hooks = nullptr);
