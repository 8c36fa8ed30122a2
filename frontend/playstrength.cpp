// Strength settings of the console and the command line. The level itself
// (what it does to the search) lives in search/strength.
#include "frontend/playstrength.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/log.h"
#include "frontend/state.h"
#include "platform/input.h"
#include "search/strength.h"

namespace {

// Turns a level given as text into the shared strength setting, at start-up from the arguments or
// later from a console token. Both ways go through eloValue, whose 0 stands for any unusable text,
// so a level is stored only once it has been checked.
const char* const eloOption = "-elo";

// A whole number within the levels offered, else 0.
int eloValue(const char* text) {
    // Nine digits at most keep atoi within int: 999999999 still fits. A sign or blank fails the
    // digit test, so "+1500" gives 0.
    if (!*text || strlen(text) > 9 || strspn(text, "0123456789") != strlen(text)) return 0;
    int elo = atoi(text);
    return isValidElo(elo) ? elo : 0;
}

}  // namespace

bool strengthFromArguments(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], eloOption) != 0) continue;
        int elo = i + 1 < argc ? eloValue(argv[++i]) : 0;
        if (elo == 0) {
            printf("\nMauvais niveau de jeu (%s %d a %d).", eloOption, weakestElo, strongestElo);
            return false;
        }
        strength = StrengthSetting{true, elo};
    }
    if (strength.limited) logLine("Force de jeu: %d Elo", strength.elo);
    return true;
}

bool strengthCommand() {
    if (frontEnd.xboardMode) return false;
    char word[tokenSize];
    if (!readInputToken(word, sizeof word)) word[0] = 0;
    int elo = eloValue(word);
    if (strcmp(word, "off") == 0) {
        // Only the flag changes; the last elo stays in the record.
        strength.limited = false;
        printf("Force de jeu: maximale.");
    } else if (elo > 0) {
        strength = StrengthSetting{true, elo};
        printf("Force de jeu: %d Elo.", elo);
    } else {
        printf("Force de jeu: un nombre de %d a %d, ou off, pas '%s'.", weakestElo, strongestElo, word);
        // Still true, since the command was recognised; the level in force is untouched.
        return true;
    }
    logLine("strength %s", word);
    return true;
}
