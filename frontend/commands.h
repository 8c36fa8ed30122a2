// The command words of the console and of the xboard protocol.
#pragma once

// True when the token was a command it handled.
bool interpretCommand(const char* token, char* output);
