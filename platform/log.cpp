// The per-game debug log: one file per game, each line appended with its own
// open and close so that the file can be read while the engine runs; in the
// working directory, in a directory of the user's choice, or nowhere.
#include "platform/log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/dirlist.h"

char logFileName[logPathSize] = "game.001";

namespace {

bool logOff = false;
// The chosen directory, with its trailing "/"; empty for the working
// directory, whose logs keep their bare names.
char logDirectory[logPathSize - 16] = "";

// The number a log file carries in its last three characters: their leading
// digits, 0 when there are none (so game.1000 counts as 0).
int logNumber(const std::string& name) {
    int number = 0;
    if (name.size() < 3) return 0;
    for (size_t i = name.size() - 3; i < name.size() && name[i] >= '0' && name[i] <= '9'; i++)
        number = number * 10 + (name[i] - '0');
    return number;
}

void nameLogFile(int number) {
    snprintf(logFileName, sizeof logFileName, "%sgame.%03d", logDirectory, number);
}

// When the directory cannot be listed, the numbers in use are unknown: the
// first name from `first` on that can be created anew is taken, so that no
// earlier game's log is ever appended to. Without one, nothing is logged.
void claimFreshLogFile(int first) {
    for (int number = first; number <= 9999; number++) {
        nameLogFile(number);
        int fd = open(logFileName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
            return;
        }
        if (errno != EEXIST) break;
    }
    logFileName[0] = '\0';
}

bool refuseLogDirectory(const char* directory, const char* reason) {
    fprintf(stderr, "Log directory %s cannot be used (%s); no debug log is written.\n", directory, reason);
    logOff = true;
    logFileName[0] = '\0';
    return false;
}

}  // namespace

bool setLogPlace(const char* setting) {
    logOff = false;
    logDirectory[0] = '\0';
    if (!setting || !setting[0]) return true;
    if (strcmp(setting, "off") == 0) {
        logOff = true;
        logFileName[0] = '\0';
        return true;
    }
    size_t length = strlen(setting);
    if (length + 1 >= sizeof logDirectory) return refuseLogDirectory(setting, "name too long");
    struct stat info;
    if (stat(setting, &info) != 0) return refuseLogDirectory(setting, strerror(errno));
    if (!S_ISDIR(info.st_mode)) return refuseLogDirectory(setting, strerror(ENOTDIR));
    // Listing is not needed (see claimFreshLogFile), creating files is.
    if (access(setting, W_OK | X_OK) != 0) return refuseLogDirectory(setting, strerror(errno));
    snprintf(logDirectory, sizeof logDirectory, "%s%s", setting, setting[length - 1] == '/' ? "" : "/");
    return true;
}

void chooseLogFile() {
    if (logOff) {
        logFileName[0] = '\0';
        return;
    }
    std::vector<std::string> names;
    bool listed = listFilesWithPrefix(logDirectory[0] ? logDirectory : ".", "game.", names);
    int highest = 0;
    for (const std::string& name : names) {
        int number = logNumber(name);
        if (number > highest) highest = number;
    }
    if (listed)
        nameLogFile(highest + 1);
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
