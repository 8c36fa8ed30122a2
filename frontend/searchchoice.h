// The search profile as the user chooses it: "-search classic|full" on the
// command line (console and xboard) and the UCI option Search. The
// evaluation's weights follow the profile unless the user chose them.
#pragma once

#include <string>

#include "search/think.h"

// Takes the last "-search NAME" among the arguments; false after printing
// why when the name is missing or unknown.
bool searchFromArguments(int argc, char** argv);
// The profile a search at full strength uses.
SearchProfile chosenProfile();
const char* profileName(SearchProfile profile);
// The option's line of the UCI handshake.
const char* searchOptionLine();
// "setoption name Search value NAME"; names match whatever their case. An
// unknown name leaves the profile as it was and says why.
void setSearchOption(const std::string& value);
// Adds the playing level in force (search/strength.h applyStrength) to a
// search's limits, on the classic search: the levels were measured with it.
void applyStrengthLevel(ThinkLimits& limits);
