// Analysis under a GUI: "analyze" analyses the current position at once,
// every position reached in analysis mode is analysed at once, and the
// opening book never answers in place of the search.
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

#include "support/engines.h"
#include "support/referee.h"
#include "support/runner.h"

namespace {

// The first progress line of an analysis search: depth 1, no node yet,
// and the number of root moves (group 2).
const std::regex searchStart("(?:^|\n)stat01: \\d+ 0 1 (\\d+) (\\d+)\n");

std::vector<int> rootMoveCounts(const std::string& out) {
    std::vector<int> counts;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), searchStart); it != std::sregex_iterator(); ++it)
        counts.push_back(std::stoi((*it)[2]));
    return counts;
}

// An analysis thinking line of depth 2 or more: "depth score time nodes (line".
const std::regex deepThinking("\n([2-9]|\\d\\d) -?\\d+ \\d+ \\d+ \\((?:[a-h][1-8]){2}");

TEST(Analysis, StartsAtOnceAndNeverShowsTheBook) {
    const std::string home = ORVEK_BINARY_DIR;
    ASSERT_TRUE(fileExists(home + "/book.bin")) << "the bundled book is made by the default build target";
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        ProgramRun run = engineRun(engine, dir.path);
        run.env.push_back({"ORVEKHOME", home});
        InteractiveProgram program(run);
        // The start position is in the book; nothing follows "analyze".
        program.send("xboard\nprotover 2\nnew\npost\nanalyze\n");
        ASSERT_TRUE(program.waitUntil([](const std::string& out) { return std::regex_search(out, deepThinking); }))
            << program.output();
        // The first line came at once, by the engine's own clock.
        std::smatch first;
        ASSERT_TRUE(std::regex_search(program.output(), first, std::regex("\n1 -?\\d+ (\\d+) \\d+ \\(")));
        EXPECT_LT(std::stoi(first[1]), 100);

        // After 1. e4, also a book position, the reply is analysed.
        program.send("e2e4\n");
        size_t moved = program.waitForOutput("\ne2e4\n");
        ASSERT_NE(moved, std::string::npos) << program.output();
        ASSERT_TRUE(program.waitUntil([&](const std::string& out) {
            return std::regex_search(out.substr(moved), deepThinking);
        })) << program.output().substr(moved);
        std::smatch reply;
        std::string afterMove = program.output().substr(moved);
        ASSERT_TRUE(std::regex_search(afterMove, reply, std::regex("\n\\d+ -?\\d+ \\d+ \\d+ \\(((?:[a-h][1-8]){2})")));
        RefereeBoard board = refereeStart();
        ASSERT_TRUE(refereePlay(board, "e2e4"));
        EXPECT_TRUE(refereePlay(board, reply[1])) << "not a reply to 1. e4: " << reply[1];

        program.send("exit\nquit\n");
        ProgramResult r = program.finish();
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.find("Book"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("\nmove "), std::string::npos);
        EXPECT_EQ(rootMoveCounts(r.out), (std::vector<int>{20, 20}));
        EXPECT_EQ(readFile(dir.file("game.001")).find("Book"), std::string::npos);
    }
}

TEST(Analysis, EveryPositionReachedIsAnalysed) {
    // All input waits from the start, so each analysis stops at its first
    // look at the input; each still begins with its first progress line.
    struct Step {
        const char* input;
        const char* fen;   // the position analysed after it, or null for none
    };
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    const char* afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
    const Step steps[] = {
        {"xboard\nprotover 2\n", nullptr},
        {"analyze\n", start},
        {"e2e4\n", afterE4},
        {"d7d5\n", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6"},
        {"undo\n", afterE4},
        {"hint\n", afterE4},                       // refused; the analysis goes on
        {"white\n", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -"},
        {"black\n", afterE4},
        {"remove\n", start},                       // one ply was all there was
        {"new\n", start},
        {"loadpos\nlion.fen\n", "k7/8/8/7b/3p4/8/4P3/3K4 w - -"},
        {"edit\n#\nKe1\nRa2\nc\nKe8\n", nullptr},  // nothing while editing
        {".\n", "4k3/8/8/8/8/8/R7/4K3 w - -"},
        {"exit\nboard\n", nullptr},                 // analysis has ended
    };
    std::string input;
    std::vector<int> expected;
    for (const Step& step : steps) {
        input += step.input;
        if (!step.fen) continue;
        RefereeBoard board;
        ASSERT_TRUE(refereeFromFen(step.fen, board)) << step.fen;
        expected.push_back((int)refereeLegalMoves(board).size());
    }
    input += "quit\n";
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        writeFile(dir.file("lion.fen"), "k7/8/8/7b/3p4/8/4P3/3K4 w");
        ProgramResult r = runSession(engine, dir.path, input);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(rootMoveCounts(r.out), expected) << r.out;
        EXPECT_NE(r.out.find("\nIllegal move (parsing): hint\n"), std::string::npos);
        EXPECT_EQ(r.out.find("\nmove "), std::string::npos);
    }
}

}  // namespace
