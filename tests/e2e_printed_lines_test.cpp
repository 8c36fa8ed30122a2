// Every move line the engine prints or logs (thinking, fail high and low,
// summary, status answers) can be played from the position searched, as
// the tests' own referee replays it: in a long game at the console and
// under xboard, and in an analysis.
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

#include "support/engines.h"
#include "support/printed_lines.h"
#include "support/referee.h"
#include "support/runner.h"

namespace {

const int gamePlies = 40;
// Lines grow long soon in these, and the search's rows then hold many
// entries left behind by other branches.
const char* const middlegame = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w";
const char* const ending = "8/5k2/8/3p4/3P4/2N5/5K2/8 w";

// Expects every line of text playable from root; `where` names the text.
void expectPlayable(const std::string& text, const RefereeBoard& root, const std::string& where, int& linesSeen) {
    linesSeen += (int)printedLines(text).size();
    for (const std::string& failure : unplayableLines(text, root)) ADD_FAILURE() << where << ": " << failure;
}

// The engine plays both sides, one "go" per move, each search ended by its
// clock. The output before each move line and the debug log that "go"
// starts for it belong to the position before that move.
void playAgainstItself(const EngineProgram& engine, bool xboard, const char* fen) {
    ScratchDir dir;
    writeFile(dir.file("start.fen"), fen);
    InteractiveProgram program(engineRun(engine, dir.path));
    program.send(xboard ? "xboard\nloadpos\nstart.fen\n" : "loadpos\nstart.fen\n");
    const std::string moveMark = xboard ? "\nmove " : "\nMy move ";
    // A loaded position keeps every castling right its kings and rooks allow.
    RefereeBoard board;
    ASSERT_TRUE(refereeFromFen(std::string(fen) + " KQkq", board));
    size_t from = 0;
    int linesSeen = 0, plies = 0;
    for (; plies < gamePlies && !refereeLegalMoves(board).empty(); plies++) {
        // 6 seconds on the clock: a few hundredths of a second per move.
        program.send("time 600\ngo\n");
        // A move, or the announcement of a draw by rule that ended the game.
        const std::regex result("\n(1-0|0-1|1/2-1/2)[ \n]");
        ASSERT_TRUE(program.waitUntil([&](const std::string& out) {
            return out.find(moveMark, from) != std::string::npos ||
                   std::regex_search(out.begin() + (long)from, out.end(), result);
        })) << program.output().substr(from);
        size_t at = program.output().find(moveMark, from);
        if (at == std::string::npos) break;
        size_t end = program.waitForOutput("\n", at + moveMark.size());
        ASSERT_NE(end, std::string::npos);
        std::string move = program.output().substr(at + moveMark.size(), end - at - moveMark.size());
        std::string search = program.output().substr(from, at - from);
        std::string log = readFile(dir.file("game." + std::string(plies + 2 < 10 ? "00" : "0") + std::to_string(plies + 2)));
        expectPlayable(search, board, "output before move " + std::to_string(plies + 1), linesSeen);
        expectPlayable(log, board, "log of move " + std::to_string(plies + 1), linesSeen);
        ASSERT_TRUE(refereePlay(board, move)) << "the engine's move " << move;
        from = end;
    }
    program.send("quit\n");
    EXPECT_EQ(program.finish().exitCode, 0);
    // Output and log both carry the lines of every search.
    EXPECT_GT(linesSeen, 4 * plies);
}

TEST(PrintedLines, LongXboardGame) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        playAgainstItself(engine, true, middlegame);
    }
}

TEST(PrintedLines, LongConsoleGame) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        playAgainstItself(engine, false, ending);
    }
}

// An analysis search starts with its first root move at depth 1, the node
// count still 0.
const std::regex searchStart("(^|\n)stat01: \\d+ 0 1 \\d+ \\d+\n");

std::vector<size_t> searchStarts(const std::string& out) {
    std::vector<size_t> starts;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), searchStart); it != std::sregex_iterator(); ++it)
        starts.push_back((size_t)it->position(0));
    return starts;
}

TEST(PrintedLines, Analysis) {
    // Positions analysed in turn: the start, after each move, after "undo".
    const std::vector<std::string> moves = {"e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4"};
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        InteractiveProgram program(engineRun(engine, dir.path));
        std::vector<RefereeBoard> roots = {refereeStart()};
        program.send("xboard\nprotover 2\npost\nanalyze\n");
        // Each position is analysed until a line of depth 4 or more shows.
        auto deepEnough = [&](size_t searches) {
            return program.waitUntil([&](const std::string& out) {
                std::vector<size_t> starts = searchStarts(out);
                if (starts.size() < searches) return false;
                std::string last = out.substr(starts.back());
                return std::regex_search(last, std::regex("\n([4-9]|\\d\\d) -?\\d+ \\d+ \\d+ \\("));
            });
        };
        ASSERT_TRUE(deepEnough(1)) << program.output();
        for (const std::string& move : moves) {
            program.send(move + "\n");
            RefereeBoard next = roots.back();
            ASSERT_TRUE(refereePlay(next, move));
            roots.push_back(next);
            ASSERT_TRUE(deepEnough(roots.size())) << program.output();
        }
        program.send(".\n");
        ASSERT_TRUE(program.waitUntil([&](const std::string& out) {
            return std::regex_search(out.substr(searchStarts(out).back()), std::regex("\n\\d+ -?\\d+ \\d+ \\d+ [a-h]"));
        }));
        program.send("undo\n");
        roots.push_back(roots[roots.size() - 2]);
        ASSERT_TRUE(deepEnough(roots.size())) << program.output();
        program.send("exit\nquit\n");
        ProgramResult r = program.finish();
        EXPECT_EQ(r.exitCode, 0);

        std::vector<size_t> starts = searchStarts(r.out);
        ASSERT_EQ(starts.size(), roots.size()) << r.out;
        starts.push_back(r.out.size());
        int linesSeen = 0;
        for (size_t i = 0; i < roots.size(); i++)
            expectPlayable(r.out.substr(starts[i], starts[i + 1] - starts[i]), roots[i],
                           "analysis " + std::to_string(i + 1), linesSeen);
        EXPECT_GT(linesSeen, 4 * (int)roots.size());

        // The log has the same lines after the token that set each position up.
        std::string log = readFile(dir.file("game.001"));
        std::vector<std::string> setups = {"entree: analyze\n"};
        for (const std::string& move : moves) setups.push_back("entree: " + move + "\n");
        setups.push_back("entree: undo\n");
        size_t at = 0;
        std::vector<size_t> logStarts;
        for (const std::string& setup : setups) {
            at = log.find(setup, at);
            ASSERT_NE(at, std::string::npos) << setup;
            logStarts.push_back(at);
        }
        logStarts.push_back(log.size());
        for (size_t i = 0; i < roots.size(); i++)
            expectPlayable(log.substr(logStarts[i], logStarts[i + 1] - logStarts[i]), roots[i],
                           "analysis log " + std::to_string(i + 1), linesSeen);
    }
}

}  // namespace
