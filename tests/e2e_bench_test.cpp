// The benchmark as distributed test frameworks run it: "ENGINE bench" of
// both word sizes gives the developer tool's positions and signature and
// ends with what the frameworks parse, and "make EXE=NAME" in a fresh copy
// of the tree builds an engine that does the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/engines.h"
#include "support/runner.h"

namespace {

const long long signature = 26747049;
// The full search's, at its own depth (12) with its own weights.
const long long fullSignature = 6721934;

struct BenchFigures {
    long long bench = -1, nps = -1;
};

// OpenBench's reading of a bench (Client/bench.py, parse_stream_output):
//   for line in stream.decode('ascii').strip().split('\n')[::-1]:
//       line = re.sub(r'[^a-zA-Z0-9 ]+', ' ', line)
//       nps_pattern   = r'(\d+\s+nps)|(nps\s+\d+)|(nodes second\s+\d+)'
//       bench_pattern = r'(\d+\s+nodes)|(nodes\s+\d+)|(nodes searched\s+\d+)'
//       re_nps = re.search(nps_pattern, line, re.IGNORECASE)
//       re_bench = re.search(bench_pattern, line, re.IGNORECASE)
//       if re_nps: nps = nps if nps else re_nps.group()
//       if re_bench: bench = bench if bench else re_bench.group()
// then the first number of each match.
BenchFigures openBenchReading(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::regex notAlphanumeric("[^a-zA-Z0-9 ]+");
    const std::regex npsPattern("(\\d+\\s+nps)|(nps\\s+\\d+)|(nodes second\\s+\\d+)", std::regex::icase);
    const std::regex benchPattern("(\\d+\\s+nodes)|(nodes\\s+\\d+)|(nodes searched\\s+\\d+)", std::regex::icase);
    const std::regex number("\\d+");
    std::string nps, bench;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        std::string line = std::regex_replace(*it, notAlphanumeric, " ");
        std::smatch m;
        if (nps.empty() && std::regex_search(line, m, npsPattern)) nps = m.str();
        if (bench.empty() && std::regex_search(line, m, benchPattern)) bench = m.str();
    }
    BenchFigures figures;
    std::smatch m;
    if (std::regex_search(nps, m, number)) figures.nps = std::stoll(m.str());
    if (std::regex_search(bench, m, number)) figures.bench = std::stoll(m.str());
    return figures;
}

// The per-position lines ("%2d nodes %10u bestmove ...").
std::vector<std::string> positionLines(const std::string& output) {
    std::vector<std::string> result;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.find(" bestmove ") != std::string::npos) result.push_back(line);
    return result;
}

ProgramResult runIn(const std::string& dir, const std::string& program, const std::vector<std::string>& args) {
    ProgramRun run;
    run.program = program;
    run.args = args;
    run.workDir = dir;
    run.timeoutMs = 300000;
    return runProgram(run);
}

// The full bench takes minutes under the sanitizers; there the 64-bit
// engine is checked at a smaller depth only (orvek32 is never sanitized).
#ifdef ORVEK_SANITIZED_BUILD
const bool sanitizedBuild = true;
#else
const bool sanitizedBuild = false;
#endif

// The tool's total node count ("nodes N").
long long toolNodes(const std::string& output) {
    std::smatch m;
    return std::regex_search(output, m, std::regex("\nnodes (\\d+)\n")) ? std::stoll(m[1]) : -1;
}

TEST(BenchE2E, TheEngineRunsTheToolsBenchAndEndsAsFrameworksRead) {
    ScratchDir dir;
    // A key file of other keys in the working directory: the bench keeps
    // to the generated keys, as the tool does.
    writeFile(dir.file("bookc.bin"), std::string(6144, '\x5a'));
    std::vector<std::string> tools = toolPrograms();
    std::vector<EngineProgram> engines = enginePrograms();
    for (size_t i = 0; i < engines.size(); i++) {
        SCOPED_TRACE(engines[i].name);
        if (!(sanitizedBuild && engines[i].name == "orvek64")) {
            ProgramResult engine = runIn(dir.path, engines[i].path, {"bench"});
            ASSERT_EQ(engine.exitCode, 0) << engine.err;
            BenchFigures figures = openBenchReading(engine.out);
            EXPECT_EQ(figures.bench, signature) << engine.out;
            EXPECT_GT(figures.nps, 0);
            std::string last = engine.out.substr(engine.out.rfind('\n', engine.out.size() - 2) + 1);
            EXPECT_TRUE(std::regex_match(last, std::regex(std::to_string(signature) + " nodes [0-9]+ nps\n")))
                << last;
            EXPECT_EQ(positionLines(engine.out).size(), 30u);
        }
        // The same positions, nodes and moves as the tool's, and the total
        // as the frameworks read it, at a smaller depth and at two table sizes.
        ProgramResult tool = runIn(dir.path, tools[i], {"bench", "4"});
        for (const char* hash : {"16", "1"}) {
            ProgramResult engine = runIn(dir.path, engines[i].path, {"bench", "4", hash});
            ASSERT_EQ(engine.exitCode, 0) << engine.err;
            EXPECT_EQ(positionLines(engine.out).size(), 30u);
            if (std::string(hash) != "16") continue;
            EXPECT_EQ(positionLines(engine.out), positionLines(tool.out));
            EXPECT_EQ(openBenchReading(engine.out).bench, toolNodes(tool.out));
        }
    }
}

// The full search gives the same tree in both word sizes.
TEST(BenchE2E, TheFullSearchsSignatureIsTheSameInBothWordSizes) {
    ScratchDir dir;
    std::vector<std::string> tools = toolPrograms();
    for (const std::string& tool : tools) {
        SCOPED_TRACE(tool);
        // The 64-bit tool is the sanitized one, slow there.
        if (sanitizedBuild && std::filesystem::path(tool).filename() == "orvek-tool") continue;
        ProgramResult result = runIn(dir.path, tool, {"bench", "-search", "full"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(toolNodes(result.out), fullSignature) << result.out;
        EXPECT_EQ(positionLines(result.out).size(), 30u);
    }
}

TEST(BenchE2E, BadBenchArgumentsAreRefused) {
    ScratchDir dir;
    const std::vector<std::string> bad[] = {{"bench", "0"}, {"bench", "60"}, {"bench", "x"},
                                            {"bench", "5", "0"}, {"bench", "5", "4096"}, {"bench", "5", "16", "1"}};
    for (const EngineProgram& engine : enginePrograms())
        for (const std::vector<std::string>& args : bad) {
            ProgramResult r = runIn(dir.path, engine.path, args);
            EXPECT_EQ(r.exitCode, 1) << engine.name << " " << args[1];
            EXPECT_NE(r.err.find("usage: orvek64 bench [DEPTH [HASH]]"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
}

// The tracked files of the tree as they stand, copied as a fresh clone
// would hold them; false when the tree is no git work tree.
bool copyTrackedFiles(const std::string& to) {
    std::string git = findProgram("git");
    if (git.empty()) return false;
    ProgramResult listed = runIn(ORVEK_SOURCE_DIR, git, {"ls-files", "-z"});
    if (listed.exitCode != 0 || listed.out.empty()) return false;
    namespace fs = std::filesystem;
    std::istringstream in(listed.out);
    for (std::string path; std::getline(in, path, '\0');) {
        fs::path source = fs::path(ORVEK_SOURCE_DIR) / path;
        if (!fs::is_regular_file(source)) continue;   // deleted in the work tree
        fs::create_directories((fs::path(to) / path).parent_path());
        fs::copy_file(source, fs::path(to) / path, fs::copy_options::overwrite_existing);
    }
    return true;
}

TEST(BenchE2E, MakeWithExeBuildsTheEngineAsFrameworksDo) {
    ScratchDir dir;
    if (findProgram("make").empty() || !copyTrackedFiles(dir.path))
        GTEST_SKIP() << "needs make, git and a git work tree";
    ProgramRun make;
    make.program = findProgram("make");
    make.args = {"EXE=orvek-test", "CXX=g++", "JOBS=2"};
    make.workDir = dir.path;
    make.timeoutMs = 1800000;
    ProgramResult built = runProgram(make);
    ASSERT_EQ(built.exitCode, 0) << built.out << built.err;
    ASSERT_TRUE(fileExists(dir.file("orvek-test")));
    ProgramResult bench = runIn(dir.path, dir.file("orvek-test"), {"bench"});
    ASSERT_EQ(bench.exitCode, 0) << bench.err;
    EXPECT_EQ(openBenchReading(bench.out).bench, signature) << bench.out;
    EXPECT_GT(openBenchReading(bench.out).nps, 0);
}

}  // namespace
