// A smoke match under the real GUI: xboard, headless under a virtual X
// server, plays two games of our engine against Fairy-Max, one with each
// colour. Both games must end normally: no illegal move, no loss on time,
// no protocol error from our side.
#include <gtest/gtest.h>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

#include "support/engines.h"
#include "support/runner.h"

namespace {

struct Game {
    std::string text;
    bool weAreWhite;
    std::string result;
};

std::vector<Game> gamesOf(const std::string& pgn) {
    std::vector<Game> games;
    std::regex header("\\[Event ");
    for (auto it = std::sregex_iterator(pgn.begin(), pgn.end(), header); it != std::sregex_iterator(); ++it) {
        size_t start = (size_t)it->position();
        size_t end = pgn.find("[Event ", start + 1);
        Game game;
        game.text = pgn.substr(start, end == std::string::npos ? std::string::npos : end - start);
        game.weAreWhite = game.text.find("[White \"Orvek") != std::string::npos;
        std::smatch m;
        if (std::regex_search(game.text, m, std::regex("\\[Result \"([^\"]*)\"\\]"))) game.result = m[1];
        games.push_back(game);
    }
    return games;
}

TEST(XboardMatch, TwoGamesAgainstFairyMax) {
    std::string xboard = findProgram("xboard"), xvfb = findProgram("xvfb-run"), fairymax = fairyMaxCommand();
    if (xboard.empty() || xvfb.empty() || fairymax.empty())
        GTEST_SKIP() << "xboard, xvfb-run and fairymax are needed for the smoke match (Debian packages xboard, "
                        "xvfb, xauth, fairymax)";
    ScratchDir dir;
    ProgramRun run;
    run.program = xvfb;
    run.args = {"-a", xboard, "-noGUI", "-matchGames", "2",
                "-fcp", ORVEK64_PATH, "-fd", dir.path, "-scp", fairymax, "-sd", dir.path,
                "-tc", "0:06", "-mps", "40", "-adjudicateDrawMoves", "45",
                "-sgf", dir.file("games.pgn"), "-saveSettingsOnExit", "false", "-popupExitMessage", "false",
                "-debug", "-nameOfDebugFile", dir.file("xboard.debug")};
    run.workDir = dir.path;
    run.timeoutMs = 150000;
    ProgramResult r = runProgram(run);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;

    std::vector<Game> games = gamesOf(readFile(dir.file("games.pgn")));
    ASSERT_EQ(games.size(), 2u) << r.out << r.err;
    EXPECT_TRUE(games[0].weAreWhite);
    EXPECT_FALSE(games[1].weAreWhite);
    for (const Game& game : games) {
        EXPECT_TRUE(game.result == "1-0" || game.result == "0-1" || game.result == "1/2-1/2") << game.text;
        EXPECT_EQ(game.text.find("llegal"), std::string::npos) << game.text;
        EXPECT_EQ(game.text.find("forfeit"), std::string::npos) << game.text;
        // A loss on time by our side: the other colour wins on time.
        std::string ourTimeLoss = game.weAreWhite ? "Black wins on time" : "White wins on time";
        EXPECT_EQ(game.text.find(ourTimeLoss), std::string::npos) << game.text;
    }

    // Our side of the conversation: nothing refused, no error.
    std::string debug = readFile(dir.file("xboard.debug"));
    std::regex refusal("<first : (Illegal move[^\n]*|Error[^\n]*|Illegal position|Game too long)\n");
    std::smatch found;
    EXPECT_FALSE(std::regex_search(debug, found, refusal)) << found[1];
    EXPECT_NE(debug.find("<first : move "), std::string::npos);
}

}  // namespace
