// Replays the saved fuzz inputs (the seed corpus and every input that once
// found a fault) through the fuzz targets. A broken invariant aborts the
// program with a message naming the target, the check and the file.
#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/harness.h"

namespace {

std::vector<std::string> filesIn(const std::string& directory) {
    std::vector<std::string> files;
    DIR* dir = opendir(directory.c_str());
    if (!dir) return files;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        files.push_back(directory + "/" + e->d_name);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FuzzInputs : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzInputs, ReplayWithoutBreakingAnInvariant) {
    const FuzzTarget& target = GetParam();
    const std::string root = std::string(ORVEK_SOURCE_DIR) + "/fuzz/";
    std::vector<std::string> corpus = filesIn(root + "corpus/" + target.name);
    std::vector<std::string> regressions = filesIn(root + "regressions/" + target.name);
    // Every target keeps a seed corpus; regressions exist once faults were found.
    EXPECT_FALSE(corpus.empty()) << "no seed corpus for " << target.name;
    corpus.insert(corpus.end(), regressions.begin(), regressions.end());
    for (const std::string& path : corpus) {
        std::string data = bytesOf(path);
        setFuzzInputLabel(path.c_str());
        EXPECT_EQ(target.run(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0) << path;
    }
    setFuzzInputLabel("");
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(fuzzTargets, fuzzTargets + fuzzTargetCount),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.name); });

}  // namespace
