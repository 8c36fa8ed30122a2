// The playing strength outside UCI: "-elo N" on the command line (the only
// way in xboard mode, whose commands have no room for it) and the console's
// "strength N" / "strength off".
#pragma once

// Sets the level of the last "-elo N" among the arguments; false after
// printing why when its value is missing or out of range.
bool strengthFromArguments(int argc, char** argv);
// "strength N" or "strength off", the argument being the next token; a
// command only at the console.
bool strengthCommand();
