// Directory listing: the names of the plain files (not directories) in a
// directory whose names start with a given prefix.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> listFilesWithPrefix(const char* directory, const char* prefix);
