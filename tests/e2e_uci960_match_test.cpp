// A Chess960 smoke match through a real UCI client: xboard, headless, plays
// Fischer random games ("-variant fischerandom", a new start position each
// game) between our engine and Stockfish, both UCI engines run through the
// polyglot adapter, without pondering, so that each answer of ours belongs
// to the position sent just before it. Both games must end normally, and every position the
// adapter sends our engine, with every move of the game so far, and every
// move our engine answers must be legal for the tests' referee.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "support/engines.h"
#include "support/referee.h"
#include "support/runner.h"

namespace {

std::vector<std::string> wordsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

TEST(Uci960Match, TwoChess960GamesAgainstStockfishThroughPolyglot) {
    std::string xboard = findProgram("xboard"), xvfb = findProgram("xvfb-run"), stockfish = findProgram("stockfish"),
                polyglot = findProgram("polyglot");
    if (xboard.empty() || xvfb.empty() || stockfish.empty() || polyglot.empty())
        GTEST_SKIP() << "xboard, xvfb-run, stockfish and polyglot are needed for the Chess960 match (Debian "
                        "packages xboard, xvfb, xauth, stockfish, polyglot)";
    ScratchDir dir;
    // Each engine in a directory of its own, where its adapter writes its log.
    std::string ours = dir.file("orvek"), theirs = dir.file("stockfish");
    ASSERT_EQ(mkdir(ours.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(theirs.c_str(), 0755), 0);
    ProgramRun run;
    run.program = xvfb;
    std::string adapter = polyglot + " -noini -log true -lf \"%fd/polyglot.log\" -ec \"%fcp\" -ed \"%fd\"";
    run.args = {"-a", xboard, "-noGUI", "-matchGames", "2", "-variant", "fischerandom",
                "-fcp", ORVEK64_PATH, "-fUCI", "-fd", ours,
                "-scp", stockfish, "-sUCI", "-sd", theirs,
                "-adapterCommand", adapter,
                "-tc", "0:10", "-mps", "40", "-adjudicateDrawMoves", "45", "-ponderNextMove", "false",
                "-sgf", dir.file("games.pgn"), "-saveSettingsOnExit", "false", "-popupExitMessage", "false",
                "-debug", "-nameOfDebugFile", dir.file("xboard.debug")};
    run.env = {{"ORVEKHOME", ORVEK_BINARY_DIR}};
    run.workDir = dir.path;
    run.timeoutMs = 200000;
    ProgramResult r = runProgram(run);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;

    std::string pgn = readFile(dir.file("games.pgn"));
    EXPECT_EQ(std::count(pgn.begin(), pgn.end(), '\n') > 0, true);
    std::regex result("\\[Result \"(1-0|0-1|1/2-1/2)\"\\]");
    EXPECT_EQ(std::distance(std::sregex_iterator(pgn.begin(), pgn.end(), result), std::sregex_iterator()), 2) << pgn;
    EXPECT_EQ(pgn.find("llegal"), std::string::npos) << pgn;
    EXPECT_EQ(pgn.find("forfeit"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("[Variant \"fischerandom\"]"), std::string::npos) << pgn;

    // Our engine's dialogue: Chess960 switched on, then each position and
    // the answer to it, replayed on the referee.
    std::string log = readFile(ours + "/polyglot.log");
    EXPECT_NE(log.find("Adapter->Engine: setoption name UCI_Chess960 value true"), std::string::npos)
        << log.substr(0, 3000);
    std::regex refused("Engine->Adapter: (info string (?:unknown command|position refused|go: |unknown option)[^\n]*)");
    std::smatch found;
    EXPECT_FALSE(std::regex_search(log, found, refused)) << found[1];
    std::istringstream lines(log);
    RefereeBoard board;
    bool havePosition = false;
    int positions = 0, answers = 0, castles = 0;
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find("Adapter->Engine: position ");
        if (at != std::string::npos) {
            std::string rest = line.substr(at + 26);
            size_t moves = rest.find(" moves ");
            std::string start = rest.substr(0, moves);
            if (start == "startpos") {
                board = refereeStart();
                board.chess960 = true;
                havePosition = true;
            } else {
                havePosition = start.rfind("fen ", 0) == 0 && refereeFromFen(start.substr(4), board, true);
            }
            ASSERT_TRUE(havePosition) << line;
            if (moves != std::string::npos)
                for (const std::string& m : wordsOf(rest.substr(moves + 7))) {
                    ASSERT_TRUE(refereePlay(board, m)) << line << "\nillegal: " << m;
                }
            positions++;
            continue;
        }
        at = line.find("Engine->Adapter: bestmove ");
        if (at != std::string::npos && havePosition) {
            std::string move = wordsOf(line.substr(at + 26))[0];
            char piece = board.squares[(move[0] - 'a') + 8 * (move[1] - '1')];
            char target = board.squares[(move[2] - 'a') + 8 * (move[3] - '1')];
            if ((piece == 'K' && target == 'R') || (piece == 'k' && target == 'r')) castles++;
            EXPECT_TRUE(refereePlay(board, move)) << "illegal answer " << move;
            answers++;
            havePosition = false;
        }
    }
    EXPECT_GE(positions, 10);
    EXPECT_GE(answers, 10);
    // Whether a game castled depends on the start positions drawn.
    RecordProperty("castles", castles);
    std::printf("our castling moves: %d of %d answers\n", castles, answers);
}

}  // namespace
