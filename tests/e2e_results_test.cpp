// The result after the engine's own game-ending move, in both modes, and
// draws claimed only where no mate is possible.
#include <gtest/gtest.h>
#include <string>

#include "support/engines.h"
#include "support/runner.h"

namespace {

struct Ending {
    const char* fen;       // loaded, then the engine moves for the side to move
    const char* move;      // its only sensible move
    const char* result;    // what follows the move line
};

const Ending endings[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w", "a1a8", "1-0 {White mates}\n"},
    {"r5k1/8/8/8/8/8/5PPP/6K1 b", "a8a1", "0-1 {Black mates}\n"},
    // Behind on material, White takes the stalemate.
    {"k7/p6p/P1K4p/7p/7p/7p/7P/8 w", "c6c7", "1/2-1/2 {Stalemate}\n"},
    // The only move takes the queen: king against king.
    {"4k3/8/8/8/8/8/3q4/4K3 w", "e1d2", "1/2-1/2\n\n"},
    // The same capture leaves bishop against knight, where mates exist.
    {"4k3/8/8/8/8/2n5/3q4/4KB2 w", "e1d2", ""},
};

TEST(Results, AfterTheEnginesOwnMoveUnderXboard) {
    for (const EngineProgram& engine : enginePrograms()) {
        for (const Ending& e : endings) {
            SCOPED_TRACE(engine.name + " " + e.fen);
            ScratchDir dir;
            writeFile(dir.file("ending.fen"), e.fen);
            ProgramResult r = runSession(engine, dir.path, "xboard\nloadpos\nending.fen\ngo\nquit\n");
            EXPECT_EQ(r.exitCode, 0);
            // The result line comes right after the move line, before the
            // empty line that answers "quit".
            std::string tail = std::string("\nmove ") + e.move + "\n" + e.result + "\n";
            ASSERT_GE(r.out.size(), tail.size());
            EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
            if (e.result[0]) {
                std::string log = readFile(dir.file("game.002"));
                EXPECT_NE(log.find(std::string("My move: ") + e.move), std::string::npos) << log;
                EXPECT_NE(log.find(std::string("\n") + e.result), std::string::npos) << log;
            }
        }
    }
}

TEST(Results, AfterTheEnginesOwnMoveAtTheConsole) {
    for (const EngineProgram& engine : enginePrograms()) {
        for (const Ending& e : endings) {
            SCOPED_TRACE(engine.name + " " + e.fen);
            ScratchDir dir;
            writeFile(dir.file("ending.fen"), e.fen);
            ProgramResult r = runSession(engine, dir.path, "loadpos\nending.fen\ngo\nquit\n");
            EXPECT_EQ(r.exitCode, 0);
            bool whiteMoved = std::string(e.fen).back() == 'w';
            std::string tail = std::string("\nMy move ") + e.move + "\n" + e.result +
                               (whiteMoved ? "Noir (1): \n" : "Blanc (1): \n");
            ASSERT_GE(r.out.size(), tail.size());
            EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
        }
    }
}

}  // namespace
