// Where the engine reads its opening book: ORVEKHOME, else the working
// directory when it holds a book file, else the data directory installed
// with the program, found from the program's own location.
#include "book/bookdir.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The installed data directories, relative to the directory of the program
// (or absolute), separated by ':'. The build compiles in one for each install
// layout: `cmake --install` (bin/, share/orvek/) and the Debian package
// (/usr/games/, /usr/share/games/orvek/).
#ifndef ORVEK_DATA_DIRS
#define ORVEK_DATA_DIRS ""
#endif

namespace {

bool holdsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The directory of the running program, "" when the system does not say.
// /proc/self/exe names the file itself even when the program was started
// through a symbolic link (/usr/games/orvek) or under an emulator.
std::string programDirectory() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    path[length] = 0;
    char* slash = strrchr(path, '/');
    if (!slash) return "";
    return std::string(path, slash == path ? 1 : (size_t)(slash - path));
}

// The first installed data directory that exists, "" when none does.
std::string installedDataDirectory() {
    std::string list = ORVEK_DATA_DIRS;
    std::string programDir = programDirectory();
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string entry = list.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        if (entry[0] != '/') {
            if (programDir.empty()) continue;
            entry = programDir + "/" + entry;
        }
        char resolved[PATH_MAX];
        if (realpath(entry.c_str(), resolved) && isDirectory(resolved)) return resolved;
    }
    return "";
}

}  // namespace

char bookDirectory[256];

void chooseBookDirectory() {
    bookDirectory[0] = 0;
    const char* home = getenv("ORVEKHOME");
    // A longer value cannot be kept whole; a cut path would name another
    // directory, so it counts as unset.
    if (home && strlen(home) < sizeof bookDirectory) {
        strcpy(bookDirectory, home);
        return;
    }
    // book.bin and bookc.bin always come from one directory, so that the
    // book's keys are the keys it was built with.
    if (holdsFile("book.bin") || holdsFile("bookc.bin")) return;
    std::string installed = installedDataDirectory();
    if (installed.size() < sizeof bookDirectory) strcpy(bookDirectory, installed.c_str());
}

const char* bookPath(const char* name) {
    static char path[sizeof bookDirectory + 256];
    size_t length = strlen(bookDirectory);
    if (length == 0)
        snprintf(path, sizeof path, "%s", name);
    else if (bookDirectory[length - 1] == '/')
        snprintf(path, sizeof path, "%s%s", bookDirectory, name);
    else
        snprintf(path, sizeof path, "%s/%s", bookDirectory, name);
    return path;
}
