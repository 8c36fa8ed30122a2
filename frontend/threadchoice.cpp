// Choice of the number of search threads. The pool starts them when they are
// chosen, so that no search waits for them.
#include "frontend/threadchoice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/uci.h"
#include "platform/log.h"
#include "search/think.h"
#include "search/threads.h"

namespace {

const char* const threadsOption = "-threads";
int chosen = 1;

// A whole number from 1 to largestThreadCount, else 0.
int threadsValue(const char* text) {
    size_t length = strlen(text);
    if (length == 0 || length > 9 || strspn(text, "0123456789") != length) return 0;
    int n = atoi(text);
    return n >= 1 && n <= largestThreadCount ? n : 0;
}

// Starts the threads and makes full-strength searches use them: fewer when
// the system gives no more.
int useThreads(int wanted) {
    chosen = setSearchThreads(wanted);
    thinkLimits.threads = chosen;
    return chosen;
}

}  // namespace

bool threadsFromArguments(int argc, char** argv) {
    int wanted = 0;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], threadsOption) != 0) continue;
        wanted = i + 1 < argc ? threadsValue(argv[++i]) : 0;
        if (wanted == 0) {
            printf("\nMauvais nombre de fils de recherche (%s 1 a %d).", threadsOption, largestThreadCount);
            return false;
        }
    }
    if (wanted == 0) return true;
    int started = useThreads(wanted);
    logLine("Fils de recherche: %d", started);
    if (started < wanted)
        fprintf(stderr, "Only %d of the %d search threads could be started.\n", started, wanted);
    return true;
}

int chosenThreads() { return chosen; }

std::string threadsOptionLine() {
    return "option name Threads type spin default " + std::to_string(chosenThreads()) + " min 1 max " +
           std::to_string(largestThreadCount);
}

void setThreadsOption(const std::string& value) {
    int wanted = threadsValue(value.c_str());
    if (wanted == 0) {
        uciSend("info string Threads must be a whole number from 1 to %d, not '%s'", largestThreadCount,
                value.c_str());
        return;
    }
    int started = useThreads(wanted);
    if (started < wanted) uciSend("info string only %d of %d threads could be started", started, wanted);
}
