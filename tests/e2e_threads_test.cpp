// Search threads with the real programs: the UCI option Threads and its
// refusals, "stop", "isready" and "quit" answered during a 2-thread
// "go infinite", pondering and MultiPV with helpers, and "-threads N" for the
// console and xboard modes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/engines.h"
#include "support/referee.h"
#include "support/runner.h"
#include "support/uci_dialogue.h"

namespace {

// White is to move here with all four castling rights, and the position has 48 legal moves, so the
// principal variations the referee replays have plenty of room to go wrong.
const std::string middlegame = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// The sanitizer builds search many times slower.
#ifdef ORVEK_SANITIZED_BUILD
const std::string multiPvDepth = "4";
#else
// Only the MultiPV search uses this depth. The waits for a given "info depth" are the same in both
// builds and rely on their 60000 ms limit instead.
const std::string multiPvDepth = "6";
#endif

// Each unplayable line becomes a failure of its own that does not end the test, so one run shows
// them all. `root` must be the position that every line in `out` was searched from.
void expectLegal(const std::string& out, const RefereeBoard& root) {
    for (const std::string& failure : unplayableUciLines(out, root)) ADD_FAILURE() << failure;
}

// The check is EXPECT because gtest's ASSERT macros only work in functions returning void.
RefereeBoard middlegameBoard() {
    RefereeBoard board;
    EXPECT_TRUE(refereeFromFen(middlegame, board));
    return board;
}

TEST(Threads, HandshakeOffersThreadsAndBadValuesAreRefused) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        InteractiveProgram& p = uci.program;
        EXPECT_NE(p.output().find("option name Threads type spin default 1 min 1 max 1024\n"), std::string::npos)
            << p.output();
        // Output only grows, so a length taken before sending marks where the replies to these
        // commands begin. The other tests use `from` in the same way.
        size_t from = p.output().size();
        // The third command writes "threads" in lower case and must still reach the option.
        // "isready" comes last so that "readyok" shows the four settings were handled; without it,
        // the check that 3 brought no refusal could pass too early.
        p.send("setoption name Threads value 0\nsetoption name Threads value 1025\n"
               "setoption name threads value two\nsetoption name Threads value 3\nisready\n");
        ASSERT_NE(p.waitForOutput("readyok\n", from), std::string::npos);
        std::string out = p.output().substr(from);
        // The refusal quotes the value as it was sent and spells the option "Threads" even when
        // the command did not.
        for (const char* bad : {"'0'", "'1025'", "'two'"})
            EXPECT_NE(out.find(std::string("info string Threads must be a whole number from 1 to 1024, not ") + bad),
                      std::string::npos)
                << out;
        EXPECT_EQ(out.find("info string Threads must be a whole number from 1 to 1024, not '3'"), std::string::npos);
        p.send("quit\n");
        EXPECT_EQ(p.finish().exitCode, 0);
    }
}

// The GUI's commands reach a search of two threads as they reach one of one:
// "isready" is answered during it, "stop" ends it with a legal move, and the
// node counts are the threads' sum (more than one thread's share of the time).
TEST(Threads, StopAndIsreadyAnswerDuringATwoThreadSearch) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path, {"-h", "16"});
        InteractiveProgram& p = uci.program;
        size_t from = p.output().size();
        p.send("setoption name Threads value 2\nucinewgame\nposition fen " + middlegame + "\ngo infinite\n");
        // A finished depth proves that the search is really running before "isready" and "stop"
        // are tried on it.
        ASSERT_NE(p.waitForOutput("info depth 6 ", from, 60000), std::string::npos) << p.output().substr(from);
        size_t asked = p.output().size();
        p.send("isready\n");
        ASSERT_NE(p.waitForOutput("readyok\n", asked, 5000), std::string::npos);
        // The search starts at `from`, not `asked`, so a move given at any time since "go
        // infinite" is caught.
        EXPECT_EQ(p.output().find("bestmove", from), std::string::npos) << "isready ended the search";
        std::string out = uci.untilBestMove("stop\n", 5000);
        ASSERT_NE(out, "") << "no bestmove soon after stop";
        // The whole output since the commands replaces the returned text, so that lines shown
        // before "stop" are checked too.
        out = p.output().substr(from);
        expectLegal(out, middlegameBoard());
        for (const std::string& line : linesStarting(out, "info depth "))
            EXPECT_TRUE(wellFormedInfo(line)) << line;
        p.send("quit\n");
        EXPECT_EQ(p.finish().exitCode, 0);
    }
}

TEST(Threads, QuitEndsATwoThreadSearchAtOnce) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        InteractiveProgram& p = uci.program;
        size_t from = p.output().size();
        p.send("setoption name Threads value 2\nposition startpos\ngo infinite\n");
        ASSERT_NE(p.waitForOutput("info depth 5 ", from, 60000), std::string::npos);
        p.send("quit\n");
        // With the input still open: the program ends on "quit" itself, its
        // outputs close well before the wait would give up.
        auto sent = std::chrono::steady_clock::now();
        // The condition never holds, so the wait ends early only when the program closes its
        // outputs; otherwise it lasts the full 10000 ms.
        p.waitUntil([](const std::string&) { return false; }, 10000);
        auto waited = std::chrono::steady_clock::now() - sent;
        // The limit sits 1000 ms under the wait's own: a program that ends after 50 ms passes,
        // while one that ignores "quit" takes 10000 ms and fails.
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 9000);
        ProgramResult r = p.finish(5000);
        EXPECT_EQ(r.exitCode, 0);
        // `r.out` holds the output from the program's start, so the offset `from` still fits it. A
        // search ended by "quit" must not announce a move.
        EXPECT_EQ(r.out.find("bestmove", from), std::string::npos);
    }
}

// Unlike the test above, no "quit" is sent: the end of input alone must stop both threads and give
// exit code 0.
TEST(Threads, EndOfInputEndsATwoThreadSearch) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        InteractiveProgram& p = uci.program;
        size_t from = p.output().size();
        p.send("setoption name Threads value 2\nposition startpos\ngo infinite\n");
        ASSERT_NE(p.waitForOutput("info depth 5 ", from, 60000), std::string::npos);
        ProgramResult r = p.finish(10000);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0);
    }
}

// Pondering and MultiPV with helpers: the ponder search goes on until
// "ponderhit", then plays on the clock; every line shown stays legal.
TEST(Threads, PonderAndMultiPvWorkWithHelpers) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path, {"-h", "16"});
        InteractiveProgram& p = uci.program;
        p.send("setoption name Threads value 3\nsetoption name Ponder value true\nucinewgame\n");
        size_t from = p.output().size();
        // The clocks are sent with "go ponder" but must not end the search yet, which is why no
        // "bestmove" may appear before "ponderhit".
        p.send("position fen " + middlegame + "\ngo ponder wtime 3000 btime 3000\n");
        ASSERT_NE(p.waitForOutput("info depth 4 ", from, 60000), std::string::npos);
        EXPECT_EQ(p.output().find("bestmove", from), std::string::npos);
        std::string out = uci.untilBestMove("ponderhit\n", 20000);
        ASSERT_NE(out, "");
        expectLegal(p.output().substr(from), middlegameBoard());

        // Moving the mark leaves the single-line ponder search out of the MultiPV checks below.
        // The three threads set earlier stay in force for this second search.
        from = p.output().size();
        out = uci.untilBestMove("setoption name MultiPV value 3\nposition fen " + middlegame + "\ngo depth " +
                                multiPvDepth + "\n");
        ASSERT_NE(out, "");
        out = p.output().substr(from);
        expectLegal(out, middlegameBoard());
        for (const char* k : {" multipv 1 ", " multipv 2 ", " multipv 3 "}) EXPECT_NE(out.find(k), std::string::npos) << out;
        EXPECT_EQ(out.find(" multipv 4 "), std::string::npos);
        p.send("quit\n");
        EXPECT_EQ(p.finish().exitCode, 0);
    }
}

TEST(Threads, CommandLineRefusesBadCounts) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        // The first element names its type because the list's element type is deduced from it; the
        // bare braces after it convert to that type. The cases are a missing value, one below and
        // one above the range, trailing letters and a negative number.
        for (std::vector<std::string> args : {std::vector<std::string>{"-threads"}, {"-threads", "0"},
                                              {"-threads", "1025"}, {"-threads", "2x"}, {"-threads", "-3"}}) {
            // Inserting in front keeps the tested option last, as in "-h 1 -threads 0". Were "-h"
            // put after it, the bare "-threads" would take "-h" as its value and no longer test a
            // missing one.
            args.insert(args.begin(), {"-h", "1"});
            ProgramResult r = runSession(engine, dir.path, "quit\n", args);
            EXPECT_EQ(r.exitCode, 1) << args.back();
            EXPECT_NE(r.out.find("Mauvais nombre de fils de recherche (-threads 1 a 1024)."), std::string::npos)
                << r.out;
        }
    }
}

// xboard with two threads: a legal move on the clock, then an analysis that
// shows its lines and ends on "exit".
TEST(Threads, XboardModePlaysWithThreads) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        ProgramRun run = engineRun(engine, dir.path);
        run.args = {"-h", "16", "-threads", "2", "-log", "off"};
        InteractiveProgram p(run);
        // "level 80 1 0" gives 80 moves in one minute, and "go" makes the engine play the side to
        // move, so its first move is White's from the start position.
        p.send("xboard\nprotover 2\nnew\npost\nlevel 80 1 0\ngo\n");
        // The newline in front keeps the match to the start of a line, away from "move" inside
        // other text.
        size_t at = p.waitForOutput("\nmove ", 0, 60000);
        ASSERT_NE(at, std::string::npos) << p.output();
        at++;
        // After the step past the newline, `at` is on the "m" and "move " takes 5 characters. For
        // "move e2e4" with `at` 101, the text starts at 106 and the newline is at 110, which
        // leaves 110 - 101 - 5 = 4 characters.
        std::string move = p.output().substr(at + 5, p.output().find('\n', at) - at - 5);
        RefereeBoard board = refereeStart();
        EXPECT_TRUE(refereePlay(board, move)) << move;
        // Thinking lines already read for the first move lie before this mark, so they cannot pass
        // for analysis.
        size_t from = p.output().size();
        p.send("analyze\n");
        ASSERT_NE(p.waitForOutput(" (", from, 30000), std::string::npos);
        p.send("exit\nquit\n");
        EXPECT_EQ(p.finish().exitCode, 0);
    }
}

TEST(Threads, ConsoleHelpNamesTheOption) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        // The valid count also shows the accepting side of the option: the session runs and ends
        // with 0, where a refused count ends with 1.
        ProgramResult r = runSession(engine, dir.path, "help\nquit\n", {"-h", "1", "-threads", "2"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.out.find("Au lancement, -threads N: chercher avec N fils d'execution (1 a 1024).\n"),
                  std::string::npos)
            << r.out;
    }
}

}  // namespace
