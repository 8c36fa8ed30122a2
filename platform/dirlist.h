// Directory listing: the names of the plain files (not directories) in a
// directory whose names start with a given prefix.
#pragma once

#include <string>
#include <vector>

// Appends the matching names to `names`. False when the directory could not
// be listed to its end: an unreadable directory is not an empty one.
bool listFilesWithPrefix(const char* directory, const char* prefix, std::vector<std::string>& names);
