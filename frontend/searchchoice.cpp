// Choice of the search profile. A change in UCI clears the transposition
// table: the two searches store their entries differently.
#include "frontend/searchchoice.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "frontend/uci.h"
#include "frontend/weightchoice.h"
#include "platform/log.h"
#include "search/strength.h"
#include "search/ttable.h"

namespace {

const char* const searchOption = "-search";
// In SearchProfile order.
const char* const profileNames[] = {"classic", "full"};

SearchProfile chosen = ClassicSearch;

// The profile of an exact name; false for another name.
bool findProfile(const std::string& name, SearchProfile* profile) {
    for (int p = ClassicSearch; p <= FullSearch; p++) {
        if (name != profileNames[p]) continue;
        *profile = (SearchProfile)p;
        return true;
    }
    return false;
}

void useProfile(SearchProfile profile) {
    chosen = profile;
    thinkLimits.profile = profile;
    followProfileWeights(profile);
}

}  // namespace

bool searchFromArguments(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], searchOption) != 0) continue;
        SearchProfile profile;
        if (i + 1 >= argc || !findProfile(argv[++i], &profile)) {
            printf("\nMauvais type de recherche (%s %s ou %s).", searchOption, profileNames[0], profileNames[1]);
            return false;
        }
        useProfile(profile);
    }
    if (chosen != ClassicSearch) logLine("Recherche: %s", profileName(chosen));
    return true;
}

SearchProfile chosenProfile() { return chosen; }

const char* profileName(SearchProfile profile) { return profileNames[profile]; }

const char* searchOptionLine() { return "option name Search type combo default classic var classic var full"; }

void setSearchOption(const std::string& value) {
    SearchProfile profile;
    if (!findProfile(lowerCase(value), &profile)) {
        uciSend("info string Search must be %s or %s, not '%s'", profileNames[0], profileNames[1], value.c_str());
        return;
    }
    useProfile(profile);
    clearTable();
}

void applyStrengthLevel(ThinkLimits& limits) {
    // applyStrength's own test: a level in force, and no analysis. The levels
    // were measured with the classic search and its weights: a level takes
    // both, unless the user named a weight set.
    if (strength.limited && !limits.analysis) limits.profile = ClassicSearch;
    followProfileWeights(limits.profile);
    applyStrength(limits);
}
