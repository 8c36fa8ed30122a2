// End to end: the real orvek64 and orvek32 under signals and broken pipes:
// SIGINT and SIGTERM while waiting and while searching, standard input
// closed in the middle of a search, standard output closed by its reader.
// Every wait has a generous limit that only catches a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/engines.h"
#include "support/runner.h"

namespace {

// Far longer than any wait below: without an interruption the search would
// run on for minutes (the clock of 10000 s shared over 79 moves).
const char* const longClock = "time 1000000\n";
const int hangLimitMs = 10000;

// Waits until the search reports an iteration of `depth` after byte `from`:
// a thinking line in xboard mode, the progress mark at the console.
bool searchReached(InteractiveProgram& program, size_t from, int depth, bool xboard) {
    std::string mark = xboard ? "\n" + std::to_string(depth) + " " : "\r [" + std::to_string(depth) + "] (";
    return program.waitForOutput(mark, from, hangLimitMs) != std::string::npos;
}

// All debug logs of a scratch directory, one after the other.
std::string allLogs(const ScratchDir& dir) {
    std::string logs;
    for (int i = 1; i <= 9; i++) logs += readFile(dir.file("game.00" + std::to_string(i)));
    return logs;
}

TEST(Signals, InterruptDuringASearchPlaysTheMoveAtOnce) {
    struct Case {
        bool xboard;
        int signal;
    };
    const Case cases[] = {{true, SIGINT}, {true, SIGTERM}, {false, SIGINT}, {false, SIGTERM}};
    for (const EngineProgram& engine : enginePrograms()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(engine.name + (c.xboard ? " xboard " : " console ") + strsignal(c.signal));
            ScratchDir dir;
            InteractiveProgram program(engineRun(engine, dir.path));
            size_t start = program.output().size();
            program.send(c.xboard ? std::string("xboard\nnew\n") + longClock + "go\n" : std::string(longClock) + "e2e4\n");
            ASSERT_TRUE(searchReached(program, start, 2, c.xboard)) << program.output();
            size_t before = program.output().size();
            // No input follows: the move must come from the signal alone.
            program.sendSignal(c.signal);
            const char* moveLine = c.xboard ? "\nmove " : "\nMy move ";
            EXPECT_NE(program.waitForOutput(moveLine, before, hangLimitMs), std::string::npos) << program.output();
            // The engine is still there and answers.
            program.send("force\nnew\nboard\n");
            EXPECT_NE(program.waitForOutput(" -4  -2  -3  -5  -6  -3  -2  -4 \n", before, hangLimitMs),
                      std::string::npos);
            program.send("quit\n");
            ProgramResult r = program.finish(hangLimitMs);
            EXPECT_FALSE(r.timedOut);
            EXPECT_EQ(r.termSignal, 0);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(countOccurrences(r.out, moveLine), 1) << r.out;
            std::string logs = allLogs(dir);
            EXPECT_NE(logs.find("Search interrupted by a signal\n"), std::string::npos) << logs;
            EXPECT_EQ(logs.find("Interrompu pour"), std::string::npos);   // no input was taken
        }
    }
}

TEST(Signals, InterruptWhileWaitingIsForgottenByTheNextSearch) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        InteractiveProgram program(engineRun(engine, dir.path));
        program.send("xboard\nprotover 2\n");
        ASSERT_NE(program.waitForOutput("feature done=1\n", 0, hangLimitMs), std::string::npos);
        // Both arrive before the next input, so both are handled before it.
        program.sendSignal(SIGINT);
        program.sendSignal(SIGTERM);
        size_t before = program.output().size();
        // About a third of a second for this move: enough for several
        // iterations, which a stop left over from the signals would cut
        // after the first.
        program.send("new\ntime 3000\ngo\n");
        size_t move = program.waitForOutput("\nmove ", before, hangLimitMs);
        ASSERT_NE(move, std::string::npos) << program.output();
        EXPECT_NE(program.output().find("\n3 ", before), std::string::npos) << program.output().substr(before);
        ProgramResult r = program.finish(hangLimitMs);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(allLogs(dir).find("interrupted by a signal"), std::string::npos);
    }
}

TEST(Signals, InputClosedDuringASearchEndsTheProgram) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        InteractiveProgram program(engineRun(engine, dir.path));
        program.send(std::string("xboard\nnew\n") + longClock + "go\n");
        ASSERT_TRUE(searchReached(program, 0, 2, true)) << program.output();
        size_t before = program.output().size();
        // finish() closes standard input, then waits for the end.
        ProgramResult r = program.finish(hangLimitMs);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.termSignal, 0);
        EXPECT_EQ(r.exitCode, 0);
        // The search answers with its move before the program ends.
        EXPECT_NE(r.out.find("\nmove ", before), std::string::npos) << r.out;
    }
}

// The engine with a standard output whose reader goes away: the output
// pipe's read end stays with the test, which closes it when told to.
// Standard error goes nowhere. The child's SIGPIPE disposition is given.
struct ReaderlessEngine {
    int pid = -1, inFd = -1, outFd = -1;

    ReaderlessEngine(const EngineProgram& engine, const ScratchDir& dir, bool ignorePipeSignal) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        ProgramRun run = engineRun(engine, dir.path);
        run.ignorePipeSignal = ignorePipeSignal;
        signal(SIGPIPE, SIG_IGN);   // the test's own writes to a dead engine
        pid = spawnProgram(run, in[0], out[1], nowhere);
        close(nowhere);
        close(in[0]);
        close(out[1]);
        inFd = in[1];
        outFd = out[0];
    }
    ~ReaderlessEngine() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        for (int fd : {inFd, outFd})
            if (fd >= 0) close(fd);
    }

    // Reads standard output until `text` has been seen; false at its end.
    bool readUntil(const std::string& text) {
        std::string seen;
        char chunk[4096];
        while (seen.find(text) == std::string::npos) {
            ssize_t n = read(outFd, chunk, sizeof chunk);
            if (n <= 0) return false;
            seen.append(chunk, (size_t)n);
        }
        return true;
    }
    void closeReader() {
        close(outFd);
        outFd = -1;
    }
    void send(const std::string& text) {
        if (write(inFd, text.data(), text.size()) < 0) {}   // a dead engine is seen by waitForEnd
    }
    void closeInput() {
        close(inFd);
        inFd = -1;
    }
    // The wait status at the end, or -1 when the engine is still running at
    // the deadline (it is then killed).
    int waitForEnd(int timeoutMs) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            if (std::chrono::steady_clock::now() > deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
};

// Waits until the debug logs hold `text` `times` times (the engine's only
// visible trace once its output is gone).
bool logShows(const ScratchDir& dir, const std::string& text, int times) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(hangLimitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (countOccurrences(allLogs(dir), text) >= times) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(Signals, OutputClosedByItsReaderDuringASearch) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        ReaderlessEngine e(engine, dir, false);
        ASSERT_GT(e.pid, 0);
        e.send(std::string("xboard\nnew\n") + longClock + "go\n");
        ASSERT_TRUE(e.readUntil("\n3 "));
        e.closeReader();
        // The next thinking line meets the closed pipe: SIGPIPE ends the
        // engine, as it ends any program whose reader is gone.
        int status = e.waitForEnd(hangLimitMs);
        ASSERT_NE(status, -1) << "the engine kept running with nobody reading";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
    }
}

TEST(Signals, OutputClosedWithThePipeSignalIgnored) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        // A parent that ignores SIGPIPE passes that on: every write then
        // fails quietly, and the engine must neither stop nor spin.
        ReaderlessEngine e(engine, dir, true);
        ASSERT_GT(e.pid, 0);
        ASSERT_TRUE(e.readUntil("Mask: "));
        e.closeReader();
        e.send("xboard\nnew\ntime 300\ngo\n");
        ASSERT_TRUE(logShows(dir, "My move: ", 1));
        e.send("new\nforce\ne2e4\nd7d5\ntime 300\ngo\n");
        ASSERT_TRUE(logShows(dir, "My move: ", 2));
        e.closeInput();
        int status = e.waitForEnd(hangLimitMs);
        ASSERT_NE(status, -1) << "the engine did not end with its input";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(countOccurrences(allLogs(dir), "My move: "), 2);
    }
}

}  // namespace
