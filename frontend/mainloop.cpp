// Program entry: start-up in its fixed order, then the read-process-print
// loop over input tokens until "quit" or the end of the input.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"
#include "book/book.h"
#include "book/bookdir.h"
#include "frontend/benchrun.h"
#include "frontend/bookoption.h"
#include "frontend/gameflow.h"
#include "frontend/mainloop.h"
#include "frontend/playstrength.h"
#include "frontend/searchchoice.h"
#include "frontend/show.h"
#include "frontend/state.h"
#include "frontend/uci.h"
#include "frontend/threadchoice.h"
#include "frontend/weightchoice.h"
#include "platform/input.h"
#include "platform/log.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

namespace {


// An interrupt stops a running search; it never ends the program.
void onInterrupt(int) { stopRequested = 1; }

void installInterruptHandler() {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Reads interrupted all the same are repeated by the input reader.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

const char* const logOption = "-log";

// Where the debug logs go: the last "-log" option's value, else ORVEKLOG.
// A "-log" without a value leaves no usable place: no log, and a word why.
// Like the size scan below, this one takes the argument after each option
// as that option's value.
void placeLogs(int argc, char** argv) {
    const char* setting = getenv("ORVEKLOG");
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], bookOption) == 0) {
            i++;
            continue;
        }
        if (strcmp(argv[i], logOption) != 0) continue;
        if (i + 1 >= argc) {
            fprintf(stderr, "Option %s needs a directory or \"off\"; no debug log is written.\n", logOption);
            setLogPlace("off");
            return;
        }
        setting = argv[++i];
    }
    setLogPlace(setting);
}

void printBanner() {
    printf("%s", bannerLine);
    printf("Free to use, copy and study; no warranty of any kind.\n");
    printf("Written by Dalquen.\n");
    printf("\n");
}

// The value of "-h" as atol reads it, or 0 when it is not usable.
int tableSizeArgument(const char* text) {
    char* end;
    long value = strtol(text, &end, 10);
    if (end == text || value < 1 || value > largestTableMb) return 0;
    return (int)value;
}

bool badTableSize() {
    printf("\nMauvaise largeur de table.");
    return false;
}

// Creates the transposition table from the "-h" options (the last one
// counts), or with the default size.
bool createTableFromArguments(int argc, char** argv) {
    bool created = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], logOption) == 0 || strcmp(argv[i], bookOption) == 0) {
            i++;  // a directory or a book, never a size
            continue;
        }
        if (strcmp(argv[i], "-h") != 0) continue;
        if (i + 1 >= argc) return badTableSize();
        int sizeMb = tableSizeArgument(argv[++i]);
        if (sizeMb == 0) return badTableSize();
        if (created) destroyTable();
        if (!createTable(sizeMb)) return badTableSize();
        clearTable();
        created = true;
    }
    if (created) return true;
    if (!createTable(defaultTableMb)) return badTableSize();
    clearTable();
    return true;
}

}  // namespace

int runEngine(int argc, char** argv) {
    if (isBenchRun(argc, argv)) return runBenchFromArguments(argc, argv);
    resetFrontEnd();
    placeLogs(argc, argv);
    chooseLogFile();
    chooseBookDirectory();
    initKeys(bookPath("bookc.bin"));
    loadBook();
    bookFromArguments(argc, argv);
    resetPosition();
    setupPosition();
    setvbuf(stdout, nullptr, _IONBF, 0);
    installInterruptHandler();
    printBanner();
    if (!createTableFromArguments(argc, argv)) return 1;
    // The profile before the weights: an explicit "-weights" wins over the
    // profile's own set, and the weights' log line names the set in force.
    if (!strengthFromArguments(argc, argv) || !searchFromArguments(argc, argv) ||
        !weightsFromArguments(argc, argv) || !threadsFromArguments(argc, argv)) {
        destroyTable();
        return 1;
    }

    char token[tokenSize];
    do readToken(token);
    while (handleInputToken(token));
    destroyTable();
    return 0;
}

void readToken(char* token) {
    fflush(nullptr);
    if (!frontEnd.xboardMode)
        printf(sideToMove == White ? "Blanc (%d): " : "Noir (%d): ", position.ply / 2 + 1);
    do {
        token[0] = 0;
        if (!readInputToken(token, tokenSize)) {
            // The end of the input ends the game as "quit" would.
            strcpy(token, "quit");
            return;
        }
        logLine("entree: %s", token);
    } while (token[0] == 0);
}

bool handleInputToken(const char* token, const TokenHooks* hooks) {
    // "uci" is no command or move of these modes: the rest of the run
    // speaks UCI.
    if (isUciEntry(token)) {
        runUci();
        return false;
    }
    bool moved = processToken(token, outputText);
    if (!moved) {
        printf("%s\n", outputText);
        fflush(stdout);
    } else if (!frontEnd.analyzeMode) {
        printf(frontEnd.xboardMode ? "move %s\n" : "\nMy move %s\n", outputText);
        if (engineMoveResult()[0]) printf("%s\n", engineMoveResult());
        showAfterEngineMove();
    }
    clearTable();
    if (hooks && hooks->afterAnswer) hooks->afterAnswer(moved);
    if (strcmp(token, "quit") == 0) return false;
    // Analysis goes on at once in the position the token left, until the
    // next input arrives.
    if (analysisDue()) {
        if (!analyseNow(outputText)) printf("%s\n", outputText);
        clearTable();
        if (hooks && hooks->afterAnalysis) hooks->afterAnalysis();
    }
    return true;
}
