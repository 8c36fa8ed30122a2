// Common preparation of the developer tool's commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "board/fen.h"
#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/net.h"
#include "eval/weights.h"
#include "search/quiesce.h"
#include "search/scores.h"
#include "search/ttable.h"
#include "tools/tool.h"

// Brings the engine's global state to what a command needs: the tables and position, the active
// weights, and the search profile with its limits. The two option functions run before the command
// and settle the profile and weights; the command then sets up a position and may ask for scores,
// which put the chosen profile back into the limits. The remaining helpers parse arguments and
// create the table silently.
bool toolSetup(const char* fen) {
    // The generator runs on: a second generateKeys() would give other keys.
    static bool prepared = false;
    if (!prepared) {
        buildHighBit16();
        generateKeys();
        prepared = true;
    }
    if (!fen) {
        resetPosition();
        setupPosition();
        sideToMove = White;
        return true;
    }
    char error[128];
    if (loadFen(fen, error)) return true;
    fprintf(stderr, "orvek-tool: %s\n", error);
    return false;
}

bool readNumber(const char* text, int low, int high, int* value) {
    char* end;
    long v = strtol(text, &end, 10);
    // The range is tested on the long, before the narrowing, so a huge number cannot wrap into it.
    // Text without digits leaves end at text; "12x" leaves it at the x.
    if (end == text || *end || v < low || v > high) return false;
    *value = (int)v;
    return true;
}

std::string joinArguments(int argc, char** argv) {
    std::string text;
    for (int i = 0; i < argc; i++) {
        if (i) text += ' ';
        text += argv[i];
    }
    return text;
}

SearchProfile toolProfile = ClassicSearch;

int takeSearchOption(int argc, char** argv) {
    int kept = 0;
    for (int i = 0; i < argc; i++) {
        if (strcmp(argv[i], "-search") != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        // A missing name becomes "", which matches neither profile and so ends in the error below.
        const char* name = i + 1 < argc ? argv[++i] : "";
        if (strcmp(name, "classic") == 0) {
            toolProfile = ClassicSearch;
        } else if (strcmp(name, "full") == 0) {
            toolProfile = FullSearch;
        } else {
            fprintf(stderr, "orvek-tool: -search takes classic or full, not '%s'\n", name);
            return -1;
        }
    }
    thinkLimits.profile = toolProfile;
    useWeightSet(defaultWeightSet(toolProfile == FullSearch));
    netEvaluation = toolProfile == FullSearch;   // the full search's own evaluation
    return kept;
}

int takeWeightsOption(int argc, char** argv) {
    int kept = 0;
    for (int i = 0; i < argc; i++) {
        if (strcmp(argv[i], "-weights") != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        const char* name = i + 1 < argc ? argv[++i] : "";
        // "net": the full search's network; the classic search keeps its set.
        bool net = strcmp(name, "net") == 0;
        if (!useWeightSet(net ? defaultWeightSet(toolProfile == FullSearch) : name)) {
            fprintf(stderr, "orvek-tool: -weights takes %s, %s or net, not '%s'\n", weightSetNames[0],
                    weightSetNames[1], name);
            return -1;
        }
        // A named set turns the network off even under the full profile; "net" under classic
        // leaves it off.
        netEvaluation = net && toolProfile == FullSearch;
    }
    return kept;
}

int toolSearchScore(int side, int depth) {
    if (depth == 0) return quiesce(1, side, -mateScore, mateScore);
    clearSearchState();
    // Replaces the whole record, so the profile has to be set again afterwards.
    thinkLimits = ThinkLimits{depth, false, false, false, true};
    thinkLimits.profile = toolProfile;
    return think(side);
}

bool createTableQuietly(int sizeMb) {
    // Text already buffered must reach the real output before descriptor 1 is redirected.
    fflush(stdout);
    int saved = dup(1), nothing = open("/dev/null", O_WRONLY);
    if (saved >= 0 && nothing >= 0) dup2(nothing, 1);
    bool created = createTable(sizeMb);
    // Empties the report still buffered into /dev/null; after the restoring dup2 it would appear
    // on the real output.
    fflush(stdout);
    if (saved >= 0 && nothing >= 0) dup2(saved, 1);
    if (saved >= 0) close(saved);
    if (nothing >= 0) close(nothing);
    return created;
}
