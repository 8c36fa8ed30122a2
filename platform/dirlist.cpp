// Directory listing with a name prefix, telling plain files from directories.
#include "platform/dirlist.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

std::vector<std::string> listFilesWithPrefix(const char* directory, const char* prefix) {
    std::vector<std::string> names;
    DIR* dir = opendir(directory);
    if (!dir) return names;
    size_t prefixLength = strlen(prefix);
    while (dirent* entry = readdir(dir)) {
        if (strncmp(entry->d_name, prefix, prefixLength) != 0) continue;
        // stat follows links, so a link to a file counts as a file.
        std::string path = std::string(directory) + "/" + entry->d_name;
        struct stat info;
        if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
        names.push_back(entry->d_name);
    }
    closedir(dir);
    return names;
}
