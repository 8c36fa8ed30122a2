// Program entry and the main loop over input tokens.
#pragma once

// Start-up, then the loop until "quit" or the end of input; returns the
// exit code.
int runEngine(int argc, char** argv);
