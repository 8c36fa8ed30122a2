// The developer tool's perft and tables commands, run as real programs of
// both word sizes: same counts, same per-move lines, same table checksums.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/engines.h"
#include "support/launcher.h"
#include "support/runner.h"

namespace {

// The directory is made on the first call and shared by all later ones. The exit code is left to
// the caller, since some tests expect a failure.
ProgramResult runTool(const std::string& program, const std::vector<std::string>& args) {
    static ScratchDir scratch;   // the tool must not depend on (or write to) its directory
    ProgramRun run;
    run.program = program;
    run.args = args;
    run.workDir = scratch.path;
    return runProgram(run);
}

// A final newline adds no empty element: "a\nb\n" gives two lines, and empty text gives none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// The output without its timing line, which differs from run to run.
std::vector<std::string> countLines(const std::string& out) {
    std::vector<std::string> result;
    for (const std::string& line : lines(out))
        if (line.rfind("time ", 0) != 0) result.push_back(line);
    return result;
}

// Only lines with ": " count, so "e2e4: 13160" adds 13160 and the closing "nodes 197281" adds
// nothing. std::stoull throws if no number follows the colon.
uint64_t sumOfMoveCounts(const std::vector<std::string>& output) {
    uint64_t sum = 0;
    for (const std::string& line : output) {
        size_t colon = line.find(": ");
        if (colon != std::string::npos) sum += std::stoull(line.substr(colon + 2));
    }
    return sum;
}

// `total` is the whole text of the last line, not just its number, and `rootMoves` is the number
// of per-move lines before it.
struct PerftRun {
    std::vector<std::string> args;
    const char* total;
    size_t rootMoves;
};

TEST(ToolE2E, PerftCountsAndLinesAgreeInBothWordSizes) {
    const PerftRun runs[] = {
        {{"perft", "4"}, "nodes 197281", 20},
        // The FEN as one argument, and as several.
        {{"perft", "3", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"}, "nodes 97862", 48},
        {{"perft", "5", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8", "w", "-", "-", "0", "1"}, "nodes 674624", 14},
        {{"perft", "2", "n1n4k/1P6/8/8/8/8/8/7K w - - 0 1"}, "nodes 89", 15},
    };
    for (const PerftRun& perft : runs) {
        // The first program's output becomes the reference for the others. It starts empty again
        // for each position, so different positions are never compared.
        std::vector<std::string> first;
        for (const std::string& program : toolPrograms()) {
            ProgramResult result = runTool(program, perft.args);
            ASSERT_EQ(result.exitCode, 0) << program << " " << perft.args[1] << ": " << result.err;
            std::vector<std::string> output = countLines(result.out);
            // One line per root move plus the total: 20 + 1 = 21 for the start position at depth
            // 4. Being an ASSERT, it also guards the call to back() below.
            ASSERT_EQ(output.size(), perft.rootMoves + 1) << program << "\n" << result.out;
            EXPECT_EQ(output.back(), perft.total) << program;
            // The per-move counts must add up to the total, which catches a wrong split that the
            // last line alone would hide.
            EXPECT_EQ("nodes " + std::to_string(sumOfMoveCounts(output)), perft.total) << program;
            EXPECT_NE(result.out.find("nodes/s"), std::string::npos) << program;
            if (first.empty())
                first = output;
            else
                EXPECT_EQ(output, first) << program << " differs from " << toolPrograms()[0];
        }
    }
}

TEST(ToolE2E, PerftLinesNameMovesInCoordinatesWithPromotionLetters) {
    for (const std::string& program : toolPrograms()) {
        ProgramResult result = runTool(program, {"perft", "2", "n1n4k/1P6/8/8/8/8/8/7K w - - 0 1"});
        std::vector<std::string> output = lines(result.out);
        // This must stop the test when lines are missing, because begin() + 12 would otherwise run
        // past the end.
        ASSERT_GE(output.size(), 12u) << program;
        // These twelve promotions add up to 62 of the 89 nodes expected above; the other 27 belong
        // to the three king moves, 9 each.
        std::vector<std::string> first(output.begin(), output.begin() + 12);
        // Captures first, c8 (square 2) before a8 (square 0), then the pushes.
        EXPECT_EQ(first, (std::vector<std::string>{"b7c8q: 2", "b7c8r: 2", "b7c8b: 5", "b7c8n: 5", "b7a8q: 3",
                                                    "b7a8r: 3", "b7a8b: 7", "b7a8n: 7", "b7b8q: 5", "b7b8r: 5",
                                                    "b7b8b: 9", "b7b8n: 9"}))
            << program;
        ProgramResult start = runTool(program, {"perft", "4"});
        EXPECT_NE(start.out.find("\ne2e4: 13160\n"), std::string::npos) << program;
        // Searching backwards from position 0 can only match there, so this asks that g1h3 be the
        // very first line, while e2e4 may stand on any later one.
        EXPECT_EQ(start.out.rfind("g1h3: 8881\n", 0), 0u) << program;
    }
}

// The outputs are compared whole, with no line filtered out, so the command must print nothing
// that changes with the run or the word size.
TEST(ToolE2E, TablesAreTheSameInBothWordSizes) {
    std::string first;
    for (const std::string& program : toolPrograms()) {
        ProgramResult result = runTool(program, {"tables"});
        ASSERT_EQ(result.exitCode, 0) << program << ": " << result.err;
        EXPECT_GE(lines(result.out).size(), 17u) << result.out;
        EXPECT_NE(result.out.find("zobristKeys"), std::string::npos);
        EXPECT_NE(result.out.find("hashKey"), std::string::npos);
        if (first.empty())
            first = result.out;
        else
            EXPECT_EQ(result.out, first) << program;
    }
}

TEST(ToolE2E, BadFenOrDepthExitsWithStatusTwoAndAMessage) {
    // In order: an unknown side to move, a board of seven ranks, a board without kings, depths 0
    // and 21, a depth that is no number, and no depth at all.
    const std::vector<std::string> bad[] = {
        {"perft", "3", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1"},
        {"perft", "3", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1"},
        {"perft", "2", "8/8/8/8/8/8/8/8 w - - 0 1"},
        {"perft", "0"},
        {"perft", "21"},
        {"perft", "three"},
        {"perft"},
    };
    for (const std::string& program : toolPrograms()) {
        for (const std::vector<std::string>& args : bad) {
            ProgramResult result = runTool(program, args);
            // Names the failing case by its FEN if it has one, else by its depth.
            std::string shown = args.size() > 2 ? args[2] : args.size() > 1 ? args[1] : "(none)";
            EXPECT_EQ(result.exitCode, 2) << program << " " << shown;
            EXPECT_FALSE(result.err.empty()) << program << " " << shown;
            // Nothing may reach standard output, so a caller reading counts never takes part of a
            // refused run for a result.
            EXPECT_EQ(result.out, "") << program << " " << shown;
        }
    }
}

}  // namespace
