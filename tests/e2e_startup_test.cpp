// Start-up, the command line, the prompts, the end of a session and the
// debug log files, on the real orvek64 and orvek32.
#include <gtest/gtest.h>
#include <csignal>
#include <string>
#include <sys/stat.h>

#include "support/engines.h"
#include "support/launcher.h"
#include "support/runner.h"

namespace {

// The figures hang together: 32768k over 2097152 positions is 16 bytes a position, and the mask
// 0xfffff is half the positions less one (1048576 - 1). The 65536k case below doubles the size and
// keeps both relations.
const char* const defaultTable = "Tranposition: 2097152 positions\nHash table size: 32768k\nMask: 0xfffff\n";
const char* const badTable = "\nMauvaise largeur de table.";

// Each case is a whole session compared byte for byte, so an extra line or a second message fails
// it just as a missing one does.
TEST(Startup, TableSizeOption) {
    struct Case {
        std::vector<std::string> args;
        std::string tableOutput;   // printed after the banner
        int exitCode;
    };
    // A size between two powers of two goes down to the lower one: 48 gives the table of 32.
    // Options act in the order given, so "-h 64 -h 1" reports two tables, and "-h 1 -h" reports
    // the small one before the bare "-h" is refused. "-v" and "other" leave no trace in the
    // output. The twenty-digit value exceeds 64 bits and must be refused, not wrapped into some
    // usable size.
    const Case cases[] = {
        {{}, defaultTable, 0},
        {{"-h", "32"}, defaultTable, 0},
        {{"-h", "48"}, defaultTable, 0},
        {{"-h", "64"}, "Tranposition: 4194304 positions\nHash table size: 65536k\nMask: 0x1fffff\n", 0},
        {{"-h", "1"}, smallTableLines, 0},
        {{"-v", "-h", "1", "other"}, smallTableLines, 0},
        {{"-h", "64", "-h", "1"},
         std::string("Tranposition: 4194304 positions\nHash table size: 65536k\nMask: 0x1fffff\n") +
             smallTableLines,
         0},
        {{"-h", "0"}, badTable, 1},
        {{"-h", "x"}, badTable, 1},
        {{"-h"}, badTable, 1},
        {{"-h", "-8"}, badTable, 1},
        {{"-h", "4096"}, badTable, 1},
        {{"-h", "99999999999999999999"}, badTable, 1},
        {{"-h", "1", "-h"}, std::string(smallTableLines) + badTable, 1},
    };
    for (const EngineProgram& engine : enginePrograms()) {
        for (const Case& c : cases) {
            ScratchDir dir;
            ProgramResult r = runSession(engine, dir.path, "quit\n", c.args);
            std::string expected = engineBanner + c.tableOutput;
            // Only a session that starts reaches the prompt; the newline after it is printed on
            // quitting. A refusal ends right after its message, with no newline.
            if (c.exitCode == 0) expected += "Blanc (1): \n";
            std::string label = engine.name + " " + testing::PrintToString(c.args);
            EXPECT_EQ(r.out, expected) << label;
            EXPECT_EQ(r.exitCode, c.exitCode) << label;
        }
    }
}

TEST(Startup, TableThatCannotBeAllocated) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer cannot run under a small address-space limit";
#endif
    // 300 MB of address space leave no room for a table of 1 GiB: natively
    // the program's own limit, under qemu its guest address space.
    std::string skipped;
    for (const EngineProgram& engine : enginePrograms()) {
        // An engine that cannot be limited is only noted here, because GTEST_SKIP returns from the
        // test and would leave the remaining engines unchecked.
        if (!addressSpaceLimitable(engine.path)) {
            skipped += engine.name + " (its emulator " + launcher32().emulator + " takes no address-space limit) ";
            continue;
        }
        ScratchDir dir;
        ProgramRun run;
        run.program = engine.path;
        run.args = {"-h", "1024"};
        // The unit is the kilobyte: the table asked for needs 1048576 of them, more than three
        // times this limit.
        run.addressSpaceKb = 300000;
        run.input = "quit\n";
        run.workDir = dir.path;
        ProgramResult r = runProgram(run);
        // A failed allocation shows the same message and exit code as a bad width, so the two
        // cannot be told apart from outside.
        EXPECT_EQ(r.out, std::string(engineBanner) + badTable) << engine.name;
        EXPECT_EQ(r.exitCode, 1) << engine.name << ": " << r.err;
    }
    if (!skipped.empty()) GTEST_SKIP() << "not run: " << skipped;
}

// The move number rises after Black's move only, and a refused move leaves side and number as they
// were. By the second e2e5 turn the pawn has left e2, hence the refusal. "new" then brings the
// prompt back from Blanc (2) to Blanc (1).
TEST(Startup, ConsolePromptsFollowTheGame) {
    for (const EngineProgram& engine : enginePrograms()) {
        ScratchDir dir;
        ProgramResult r = runSession(engine, dir.path, "force\ne2e4\ne7e5\ne2e5\nnew\nquit\n");
        EXPECT_EQ(r.out, std::string(engineBanner) + smallTableLines +
                             "Blanc (1): \n"
                             "Blanc (1): e2e4\n\n"
                             "Noir (1): e7e5\n\n"
                             "Blanc (2): Illegal move (parsing): e2e5\n"
                             "Blanc (2): \n"
                             "Blanc (1): \n")
            << engine.name;
        EXPECT_EQ(r.exitCode, 0);
        // Equality, not a search: this is the one line allowed on standard error.
        EXPECT_EQ(r.err, "Could not open book file.\n");
    }
}

TEST(Startup, EndOfInputEndsLikeQuit) {
    for (const EngineProgram& engine : enginePrograms()) {
        // The inputs stop at different points: before any token, right after a token with no
        // newline, after blank lines, and where "time" still waits for its argument.
        for (const char* input : {"", "force\ne2e4", "force\ne2e4\n\n  \n", "time"}) {
            ScratchDir dir;
            ProgramResult r = runSession(engine, dir.path, input);
            EXPECT_EQ(r.exitCode, 0) << engine.name << " [" << input << "]";
            EXPECT_FALSE(r.timedOut);
            EXPECT_EQ(r.out.substr(r.out.size() - 3), ": \n") << r.out;   // the last prompt, then the quit line
            std::string log = readFile(dir.file("game.001"));
            // The digits are the last row of the board dump, which e2e4 does not touch, so one
            // text fits all four inputs. "Command: quit" without an "entree:" line tells an end of
            // input from a typed quit.
            EXPECT_NE(log.find("+4+2+3+5+6+3+2+4\n\nCommand: quit\n"), std::string::npos) << log;
            EXPECT_EQ(log.find("entree: quit"), std::string::npos);   // nothing was typed
        }
    }
}

TEST(Startup, EveryTokenIsLogged) {
    for (const EngineProgram& engine : enginePrograms()) {
        ScratchDir dir;
        runSession(engine, dir.path, "force\n e2e4  e7e5\n\nquit\n");
        std::string log = readFile(dir.file("game.001"));
        // rfind with position 0 matches at the very start of the log only. The "force" value is
        // the one before the token acts: 0 while "force" itself is read, 1 from the next token on.
        EXPECT_EQ(log.rfind("entree: force\nforce = 0\nCommand: force\nentree: e2e4\nforce = 1\nBlanc (1): e2e4\n", 0), 0u)
            << log;
        EXPECT_NE(log.find("entree: e7e5\nforce = 1\nNoir (1): e7e5\n"), std::string::npos);
        EXPECT_NE(log.find("entree: quit\nforce = 1\n-4-2-3-5-6-3-2-4\n"), std::string::npos);
    }
}

TEST(Startup, LongTokenIsCut) {
    // Of the 300 letters 255 are kept and the other 45 are dropped. Were they read as a second
    // token, another refusal would follow the prompt instead of the newline checked below.
    std::string word(300, 'a');
    for (const EngineProgram& engine : enginePrograms()) {
        ScratchDir dir;
        ProgramResult r = runSession(engine, dir.path, word + "\nforce\nquit\n");
        EXPECT_NE(r.out.find("Illegal move (parsing): " + std::string(255, 'a') + "\nBlanc (1): \n"),
                  std::string::npos)
            << r.out;
        // The prefix "entree: " takes 8 characters of the log line, which leaves 247 of the word's
        // letters.
        std::string log = readFile(dir.file("game.001"));
        // A log line holds 255 characters.
        EXPECT_NE(log.find("entree: " + std::string(247, 'a') + "\n"), std::string::npos);
        EXPECT_EQ(r.exitCode, 0);
    }
}

TEST(Startup, LogFileNumbering) {
    for (const EngineProgram& engine : enginePrograms()) {
        {
            ScratchDir dir;
            writeFile(dir.file("game.001"), "old\n");
            // The new number is one above the highest present, 8 here; the gap from 2 to 6 is not
            // filled, and the old files keep their text.
            writeFile(dir.file("game.007"), "old\n");
            runSession(engine, dir.path, "quit\n");
            EXPECT_EQ(readFile(dir.file("game.008")).rfind("entree: quit\n", 0), 0u);
            EXPECT_EQ(readFile(dir.file("game.007")), "old\n");
        }
        {
            ScratchDir dir;
            // A directory with a log's name does not count for the numbering, so the log starts at
            // 001 and not at 051.
            mkdir(dir.file("game.050").c_str(), 0755);
            runSession(engine, dir.path, "quit\n");
            EXPECT_TRUE(fileExists(dir.file("game.001"))) << engine.name;
            EXPECT_FALSE(fileExists(dir.file("game.051")));
        }
    }
}

TEST(Startup, GoStartsANewLogEachTime) {
    for (const EngineProgram& engine : enginePrograms()) {
        ScratchDir dir;
        // "force" between the two "go" stops the engine from playing on by itself, so exactly two
        // searches run and two logs are added to the first.
        ProgramResult r = runSession(engine, dir.path, "xboard\ngo\nforce\ngo\nquit\n");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(countOccurrences(r.out, "\nmove "), 2) << r.out;
        EXPECT_EQ(readFile(dir.file("game.001")).rfind("entree: xboard\n", 0), 0u);
        for (const char* name : {"game.002", "game.003"}) {
            std::string log = readFile(dir.file(name));
            EXPECT_EQ(log.rfind("Demarrage.\n", 0), 0u) << engine.name << " " << name << ":\n" << log;
            EXPECT_NE(log.find("My move: "), std::string::npos);
        }
        // Input after a "go" belongs to the log that "go" opened, and quitting opens no further
        // one.
        EXPECT_NE(readFile(dir.file("game.003")).find("entree: quit\n"), std::string::npos);
        EXPECT_FALSE(fileExists(dir.file("game.004")));
    }
}

TEST(Startup, KeyFileLength) {
    // 305 characters in all.
    std::string tooLongHome = "/tmp/" + std::string(300, 'd');
    for (const EngineProgram& engine : enginePrograms()) {
        ScratchDir dir;
        mkdir(dir.file("home").c_str(), 0755);
        std::string home = dir.file("home");

        // One byte short is already fatal, and the check comes before the banner: standard output
        // stays empty.
        writeFile(dir.file("home/bookc.bin"), std::string(6143, '\x5a'));
        ProgramResult shortKeys = runSession(engine, dir.path, "quit\n", {"-h", "1"}, {{"ORVEKHOME", home}});
        EXPECT_EQ(shortKeys.exitCode, 1) << engine.name;
        EXPECT_EQ(shortKeys.out, "");
        EXPECT_EQ(shortKeys.err, "Key file " + home + "/bookc.bin is shorter than 6144 bytes or unreadable.\n");

        // Bytes past 6144 are accepted, and so is a directory name that ends in a slash.
        writeFile(dir.file("home/bookc.bin"), std::string(6150, '\x5a'));
        ProgramResult longKeys = runSession(engine, dir.path, "quit\n", {"-h", "1"}, {{"ORVEKHOME", home + "/"}});
        EXPECT_EQ(longKeys.exitCode, 0) << engine.name;
        EXPECT_EQ(longKeys.out, std::string(engineBanner) + smallTableLines + "Blanc (1): \n");

        // An ORVEKHOME too long to keep counts as unset: the working
        // directory's short key file is the one read.
        writeFile(dir.file("bookc.bin"), std::string(100, '\x5a'));
        // The exit code 1 is the proof: with that 100-byte file not read, the session would have
        // no short key file to fail on.
        ProgramResult ignored = runSession(engine, dir.path, "quit\n", {"-h", "1"}, {{"ORVEKHOME", tooLongHome}});
        EXPECT_EQ(ignored.exitCode, 1) << engine.name;
    }
}

TEST(Startup, InterruptWhileWaitingDoesNotEndTheProgram) {
    for (const EngineProgram& engine : enginePrograms()) {
        ScratchDir dir;
        InteractiveProgram program(engineRun(engine, dir.path));
        // The prompt shows that start-up is over. A signal sent sooner could meet the default
        // action, which ends a process.
        ASSERT_NE(program.waitForOutput("Blanc (1): "), std::string::npos) << engine.name;
        program.sendSignal(SIGINT);
        program.sendSignal(SIGTERM);
        program.send("force\ne2e4\n");
        EXPECT_NE(program.waitForOutput("Noir (1): "), std::string::npos) << program.output();
        program.sendSignal(SIGINT);
        program.send("quit\n");
        ProgramResult r = program.finish();
        EXPECT_EQ(r.exitCode, 0) << engine.name;
        EXPECT_EQ(r.termSignal, 0);
        // The last 11 characters are the prompt and the newline of quitting; Noir shows that e2e4
        // was played between the signals.
        EXPECT_EQ(r.out.substr(r.out.size() - 11), "Noir (1): \n") << r.out;
    }
}

}  // namespace
