// Choice of the evaluation's weight set. A change clears the transposition
// table too: its scores were computed with the former weights.
#include "frontend/weightchoice.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "eval/weights.h"
#include "frontend/uci.h"
#include "platform/log.h"
#include "search/ttable.h"

namespace {

const char* const weightsOption = "-weights";
// The user named a set: a later choice of the search profile keeps it.
bool chosenByUser = false;

}  // namespace

bool weightsFromArguments(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], weightsOption) != 0) continue;
        const char* name = i + 1 < argc ? argv[++i] : "";
        if (!useWeightSet(name)) {
            printf("\nMauvais jeu de poids (%s %s ou %s).", weightsOption, weightSetNames[0], weightSetNames[1]);
            return false;
        }
        chosenByUser = true;
    }
    if (strcmp(weightSetName(), weightSetNames[0]) != 0) logLine("Poids de l'evaluation: %s", weightSetName());
    return true;
}

const char* weightOptionLine() {
    return "option name EvalWeights type combo default classic var classic var tuned";
}

void setWeightOption(const std::string& value) {
    std::string name = lowerCase(value);
    if (!useWeightSet(name.c_str())) {
        uciSend("info string EvalWeights must be %s or %s, not '%s'", weightSetNames[0], weightSetNames[1],
                value.c_str());
        return;
    }
    chosenByUser = true;
    clearTable();
}

void followProfileWeights(SearchProfile profile) {
    if (!chosenByUser) useWeightSet(defaultWeightSet(profile == FullSearch));
}
