// The per-game debug log: one file per game, each line appended with its own
// open and close so that the file can be read while the engine runs.
#include "frontend/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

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

void chooseLogFile() {
    int highest = 0;
    for (const std::string& name : listFilesWithPrefix(".", "game.")) {
        int number = logNumber(name);
        if (number > highest) highest = number;
    }
    snprintf(logFileName, sizeof logFileName, "game.%03d", highest + 1);
}

static void appendLine(const char* line) {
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
