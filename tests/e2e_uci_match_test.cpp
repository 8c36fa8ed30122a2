// A smoke match through a real UCI client: xboard, headless under a virtual
// X server, runs our engine in UCI mode through its polyglot adapter
// ("-fUCI") and plays two games against Fairy-Max, one with each colour.
// Both games must end normally, with no illegal move, no loss on time and
// no UCI command of the GUI refused by our side.
#include <gtest/gtest.h>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

#include "support/engines.h"
#include "support/runner.h"

namespace {

std::vector<std::string> gamesOf(const std::string& pgn) {
    std::vector<std::string> games;
    for (size_t start = pgn.find("[Event "); start != std::string::npos;) {
        size_t end = pgn.find("[Event ", start + 1);
        games.push_back(pgn.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end;
    }
    return games;
}

TEST(UciMatch, TwoGamesAgainstFairyMaxThroughPolyglot) {
    std::string xboard = findProgram("xboard"), xvfb = findProgram("xvfb-run"), fairymax = fairyMaxCommand(),
                polyglot = findProgram("polyglot");
    if (xboard.empty() || xvfb.empty() || fairymax.empty() || polyglot.empty())
        GTEST_SKIP() << "xboard, xvfb-run, fairymax and polyglot are needed for the UCI smoke match (Debian packages "
                        "xboard, xvfb, xauth, fairymax, polyglot)";
    ScratchDir dir;
    ProgramRun run;
    run.program = xvfb;
    // The adapter's log shows both sides of the UCI dialogue.
    run.args = {"-a", xboard, "-noGUI", "-matchGames", "2",
                "-fcp", ORVEK64_PATH, "-fUCI", "-fd", dir.path,
                "-adapterCommand", polyglot + " -noini -log true -lf \"%fd/polyglot.log\" -ec \"%fcp\" -ed \"%fd\"",
                "-scp", fairymax, "-sd", dir.path,
                "-tc", "0:06", "-mps", "40", "-adjudicateDrawMoves", "45",
                "-sgf", dir.file("games.pgn"), "-saveSettingsOnExit", "false", "-popupExitMessage", "false",
                "-debug", "-nameOfDebugFile", dir.file("xboard.debug")};
    run.env = {{"ORVEKHOME", ORVEK_BINARY_DIR}};
    run.workDir = dir.path;
    run.timeoutMs = 150000;
    ProgramResult r = runProgram(run);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;

    std::vector<std::string> games = gamesOf(readFile(dir.file("games.pgn")));
    ASSERT_EQ(games.size(), 2u) << r.out << r.err;
    for (const std::string& game : games) {
        std::smatch result;
        ASSERT_TRUE(std::regex_search(game, result, std::regex("\\[Result \"([^\"]*)\"\\]"))) << game;
        EXPECT_TRUE(result[1] == "1-0" || result[1] == "0-1" || result[1] == "1/2-1/2") << game;
        EXPECT_EQ(game.find("llegal"), std::string::npos) << game;
        EXPECT_EQ(game.find("forfeit"), std::string::npos) << game;
        bool weAreWhite = game.find("[White \"Fairy") == std::string::npos;
        EXPECT_EQ(game.find(weAreWhite ? "Black wins on time" : "White wins on time"), std::string::npos) << game;
    }

    std::string log = readFile(dir.file("polyglot.log"));
    EXPECT_NE(log.find("Engine->Adapter: uciok"), std::string::npos) << log.substr(0, 2000);
    EXPECT_NE(log.find("Engine->Adapter: bestmove "), std::string::npos);
    std::regex refused("Engine->Adapter: (info string (?:unknown command|position refused|go: |unknown option)[^\n]*)");
    std::smatch found;
    EXPECT_FALSE(std::regex_search(log, found, refused)) << found[1];
    EXPECT_EQ(log.find("Engine->Adapter: bestmove 0000"), std::string::npos);
}

}  // namespace
