// The per-game debug log: one file per game, each line appended with its own
// open and close so that the file can be read while the engine runs.
#include "frontend/log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "board/position.h"
#include "platform/dirlist.h"

char logFileName[256] = "game.001";

// The number a log file carries in its last three characters: their leading
// digits, 0 when there are none (so game.1000 counts as 0).
static int logNumber(const std::string& name) {
    int number = 0;
    if (name.size() < 3) return 0;
    for (size_t i = name.size() - 3; i < name.size() && name[i] >= '0' && name[i] <= '9'; i++)
        number = number * 10 + (name[i] - '0');
    return number;
}

// When the directory cannot be listed, the numbers in use are unknown: the
// first name from `first` on that can be created anew is taken, so that no
// earlier game's log is ever appended to. Without one, nothing is logged.
static void claimFreshLogFile(int first) {
    for (int number = first; number <= 9999; number++) {
        snprintf(logFileName, sizeof logFileName, "game.%03d", number);
        int fd = open(logFileName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
            return;
        }
        if (errno != EEXIST) break;
    }
    logFileName[0] = '\0';
}

void chooseLogFile() {
    std::vector<std::string> names;
    bool listed = listFilesWithPrefix(".", "game.", names);
    int highest = 0;
    for (const std::string& name : names) {
        int number = logNumber(name);
        if (number > highest) highest = number;
    }
    if (listed)
        snprintf(logFileName, sizeof logFileName, "game.%03d", highest + 1);
    else
        claimFreshLogFile(highest + 1);
}

static void appendLine(const char* line) {
    if (!logFileName[0]) return;  // no log could be claimed
    FILE* file = fopen(logFileName, "a");
    if (!file) return;  // no log this time; the engine plays on
    fputs(line, file);
    fputc('\n', file);
    fclose(file);
}

void logLine(const char* format, ...) {
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    appendLine(line);
}

void logText(const char* text) { logLine("%s", text); }

void logBoard() {
    for (int row = 0; row < 8; row++) {
        char line[32];
        int length = 0;
        for (int file = 0; file < 8; file++)
            length += snprintf(line + length, sizeof line - length, "%2d ", position.board[row * 8 + file]);
        logText(line);
    }
}
