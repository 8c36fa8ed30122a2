// Choice of the evaluation: one of the weight sets, or the full search's
// network ("net"). A change clears the transposition table too: its scores
// were computed with the former evaluation.
#include "frontend/weightchoice.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "eval/net.h"
#include "eval/weights.h"
#include "frontend/searchchoice.h"
#include "frontend/uci.h"
#include "platform/log.h"
#include "search/ttable.h"

namespace {

const char* const weightsOption = "-weights";
const char* const netName = "net";
// What the user named, empty for nothing: a later choice of the search
// profile keeps it.
std::string chosenByUser;

bool knownName(const std::string& name) { return name == netName || findWeightSet(name.c_str()); }

// The user's choice, or the profile's own evaluation: the full search's is
// the network. The classic search reads only weights: with "net" chosen it
// keeps its own set.
void applyChoice(SearchProfile profile) {
    bool full = profile == FullSearch;
    bool net = chosenByUser.empty() ? full : chosenByUser == netName;
    useWeightSet(chosenByUser.empty() || net ? defaultWeightSet(full) : chosenByUser.c_str());
    netEvaluation = net && full;
}

}  // namespace

bool weightsFromArguments(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], weightsOption) != 0) continue;
        const char* name = i + 1 < argc ? argv[++i] : "";
        if (!knownName(name)) {
            printf("\nMauvais jeu de poids (%s %s, %s ou %s).", weightsOption, weightSetNames[0], weightSetNames[1],
                   netName);
            return false;
        }
        chosenByUser = name;
    }
    applyChoice(chosenProfile());
    if (netEvaluation)
        logLine("Evaluation: %s", netName);
    else if (strcmp(weightSetName(), weightSetNames[0]) != 0)
        logLine("Poids de l'evaluation: %s", weightSetName());
    return true;
}

const char* weightOptionLine() {
    return "option name EvalWeights type combo default classic var classic var tuned var net";
}

void setWeightOption(const std::string& value) {
    std::string name = lowerCase(value);
    if (!knownName(name)) {
        uciSend("info string EvalWeights must be %s, %s or %s, not '%s'", weightSetNames[0], weightSetNames[1],
                netName, value.c_str());
        return;
    }
    chosenByUser = name;
    applyChoice(chosenProfile());
    clearTable();
}

void followProfileWeights(SearchProfile profile) { applyChoice(profile); }
