// Directory listing with a name prefix, telling plain files from directories.
#include "platform/dirlist.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

bool listFilesWithPrefix(const char* directory, const char* prefix, std::vector<std::string>& names) {
    DIR* dir = opendir(directory);
    if (!dir) return false;
    size_t prefixLength = strlen(prefix);
    bool complete = true;
    for (;;) {
        errno = 0;
        dirent* entry = readdir(dir);
        if (!entry) {
            complete = errno == 0;   // e.g. EOVERFLOW, a cookie or inode number too wide
            break;
        }
        if (strncmp(entry->d_name, prefix, prefixLength) != 0) continue;
        // stat follows links, so a link to a file counts as a file.
        std::string path = std::string(directory) + "/" + entry->d_name;
        struct stat info;
        if (stat(path.c_str(), &info) != 0) {
            // Gone meanwhile, or a dangling link: nothing to count. Any other
            // failure leaves the kind of the entry unknown.
            if (errno != ENOENT) complete = false;
            continue;
        }
        if (!S_ISDIR(info.st_mode)) names.push_back(entry->d_name);
    }
    closedir(dir);
    return complete;
}
