// End to end: the search and bench commands of the developer tool, both word
// sizes, run in a scratch directory.
#include <gtest/gtest.h>

#include <dirent.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/engines.h"
#include "support/launcher.h"
#include "support/runner.h"

namespace {

// Handed to the tool as one argument, while the promotion tests pass the fields of their positions
// as separate arguments, so both ways are exercised. The mate is 1. Nf6+ gxf6 2. Bxf7#.
const char* const mateInTwo = "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1";

std::vector<std::string> tools() { return toolPrograms(); }

// Runs the tool inside the scratch directory, so that files it writes to its working directory
// show up in directoryEntries. The limit is two minutes a run.
ProgramResult runTool(const std::string& tool, const std::vector<std::string>& args,
                      const ScratchDir& dir) {
    ProgramRun run;
    run.program = tool;
    run.args = args;
    run.workDir = dir.path;
    run.timeoutMs = 120000;
    return runProgram(run);
}

// Leaves out "." and "..", which would keep even an empty directory from giving an empty list. A
// directory that cannot be opened gives an empty list too.
std::vector<std::string> directoryEntries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// The output without the lines that carry timings.
std::string withoutTimings(const std::string& out) {
    std::string kept;
    // Matched against whole lines, so "time 12" and "nps 3400" are dropped while the "nodes" total
    // stays in the compared text.
    std::regex timing("^(time|nps) \\d+$");
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        // A last line without a newline ends at the end of the text. start then moves past the
        // size and the loop stops.
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        if (!std::regex_match(line, timing)) kept += line + "\n";
        start = end + 1;
    }
    return kept;
}

// The first run of the first tool sets the reference. Every later run, of the same tool or of the
// next, must print the same text once the timings are removed.
TEST(SearchTool, BenchSignatureIsTheSameEveryRunAndWordSize) {
    ScratchDir dir;
    std::string reference;
    for (const std::string& tool : tools()) {
        for (int run = 0; run < 2; run++) {
            ProgramResult r = runTool(tool, {"bench", "3"}, dir);
            ASSERT_EQ(r.exitCode, 0) << tool << r.err;
            EXPECT_TRUE(std::regex_search(r.out, std::regex("\nnodes \\d+\ntime \\d+\nnps \\d+\n$"))) << r.out;
            // one line per position
            std::regex perPosition("(^|\n) ?\\d+ nodes +\\d+ bestmove [a-h][1-8][a-h][1-8][qrbn]? +score +-?\\d+");
            // Each match takes the newline before its line but not the one after, which leaves
            // that one for the next line to match. The total does not count, since there the word
            // "nodes" comes before the number.
            EXPECT_EQ(std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), perPosition),
                                    std::sregex_iterator()),
                      30)
                << r.out;
            std::string signature = withoutTimings(r.out);
            if (reference.empty()) reference = signature;
            EXPECT_EQ(signature, reference) << tool;
        }
    }
    // Neither the bench nor the runs of the other word size may leave a file behind.
    EXPECT_TRUE(directoryEntries(dir.path).empty());
}

TEST(SearchTool, StartPositionGivesALegalMove) {
    // The twenty first moves: four by the knights and two by each of the eight pawns.
    const std::set<std::string> legal = {"g1h3", "g1f3", "b1c3", "b1a3", "h2h4", "g2g4", "f2f4",
                                         "e2e4", "d2d4", "c2c4", "b2b4", "a2a4", "h2h3", "g2g3",
                                         "f2f3", "e2e3", "d2d3", "c2c3", "b2b3", "a2a3"};
    ScratchDir dir;
    std::string reference;
    for (const std::string& tool : tools()) {
        ProgramResult r = runTool(tool, {"search", "8"}, dir);
        ASSERT_EQ(r.exitCode, 0) << tool << r.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            r.out, m, std::regex("\nbestmove (\\w+) score (-?\\d+) nodes (\\d+) time \\d+ nps \\d+\n$")))
            << r.out;
        EXPECT_EQ(legal.count(m[1].str()), 1u) << m[1];
        // Depth 8 must show in the output and depth 9 must not: the search goes as deep as asked
        // and no deeper.
        EXPECT_NE(r.out.find(" [8] ("), std::string::npos);
        EXPECT_EQ(r.out.find(" [9] ("), std::string::npos);
        // Move, score and node count must agree between the word sizes. Time and speed are matched
        // but not captured, because they differ from run to run.
        std::string result = m[1].str() + " " + m[2].str() + " " + m[3].str();
        if (reference.empty()) reference = result;
        EXPECT_EQ(result, reference) << tool;
    }
    EXPECT_TRUE(directoryEntries(dir.path).empty());
}

TEST(SearchTool, MateInTwoIsPlayedAndAnnounced) {
    ScratchDir dir;
    for (const std::string& tool : tools()) {
        ProgramResult r = runTool(tool, {"search", "6", mateInTwo}, dir);
        ASSERT_EQ(r.exitCode, 0) << tool << r.err;
        EXPECT_NE(r.out.find("Mate\n"), std::string::npos) << r.out;
        EXPECT_TRUE(std::regex_search(r.out, std::regex("\nbestmove d5f6 score 30000 nodes \\d+ "))) << r.out;
        // the table's three lines come first
        EXPECT_EQ(r.out.find("Tranposition: 2097152 positions\nHash table size: 32768k\nMask: 0xfffff\n"), 0u);
    }
}

TEST(SearchTool, PromotionIsWrittenWithItsLetter) {
    ScratchDir dir;
    for (const std::string& tool : tools()) {
        // The six fields of the FEN arrive as six arguments, which the tool has to join into one
        // position.
        ProgramResult r = runTool(tool, {"search", "3", "8/P6k/8/8/8/8/8/K7", "w", "-", "-", "0", "1"}, dir);
        ASSERT_EQ(r.exitCode, 0) << tool << r.err;
        EXPECT_NE(r.out.find("\nbestmove a7a8q score "), std::string::npos) << r.out;
    }
}

TEST(SearchTool, FailLinesWritePromotionsWithTheirLetter) {
    // At depth 2 the promotion to a queen beats the score of depth 1 by far:
    // its fail-high line names it with its letter, as every other line does.
    ScratchDir dir;
    for (const std::string& tool : tools()) {
        ProgramResult r = runTool(tool, {"search", "3", "2b4k/P7/8/8/8/8/8/K7", "w", "-", "-", "0", "1"}, dir);
        ASSERT_EQ(r.exitCode, 0) << tool << r.err;
        EXPECT_NE(r.out.find("++ a7a8q!\n"), std::string::npos) << r.out;
    }
}

// Two exit codes are told apart: 2 for a command line that is wrong in itself, with a depth that
// is missing, out of range or no number, and 1 for a well-formed command whose position cannot be
// read.
TEST(SearchTool, BadArgumentsAreRefused) {
    ScratchDir dir;
    for (const std::string& tool : tools()) {
        EXPECT_EQ(runTool(tool, {"search"}, dir).exitCode, 2);
        EXPECT_EQ(runTool(tool, {"search", "0"}, dir).exitCode, 2);
        EXPECT_EQ(runTool(tool, {"search", "60"}, dir).exitCode, 2);
        EXPECT_EQ(runTool(tool, {"bench", "x"}, dir).exitCode, 2);
        ProgramResult r = runTool(tool, {"search", "3", "not a fen"}, dir);
        EXPECT_EQ(r.exitCode, 1);
        // Only some message on standard error is required; its wording is left open.
        EXPECT_NE(r.err, "");
    }
}

}  // namespace
