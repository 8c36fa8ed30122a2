// The evaluation's weight set as the user chooses it: "-weights NAME" on the
// command line (console and xboard) and the UCI option EvalWeights. Without
// that choice the set follows the search profile (frontend/searchchoice.h).
#pragma once

#include <string>

#include "search/think.h"

// Makes the set of the last "-weights NAME" among the arguments active (NAME
// a weight set or "net", the full search's network); false after printing
// why when the name is missing or unknown.
bool weightsFromArguments(int argc, char** argv);
// The option's line of the UCI handshake.
const char* weightOptionLine();
// "setoption name EvalWeights value NAME"; names match whatever their case.
// An unknown name leaves the set as it was and says why.
void setWeightOption(const std::string& value);
// Makes the profile's own evaluation active (the classic search's set; the
// full search's network, eval/net.h), unless the user chose one: that choice
// holds whatever the profile.
void followProfileWeights(SearchProfile profile);
