// The 32-bit launcher's guard: a command that would start a 32-bit program
// past the launcher is refused on every machine, also where the kernel would
// run it; a wrapper that runs the launched program itself is let through.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/engines.h"
#include "support/launcher.h"
#include "support/runner.h"

namespace {

bool tool32Built() { return std::string(ORVEK_TOOL32_PATH) != ""; }

TEST(Launcher, RefusesA32BitProgramStartedPastIt) {
    if (!tool32Built()) GTEST_SKIP() << "the 32-bit programs are not built";
    const std::string tool32 = ORVEK_TOOL32_PATH;
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> args;
    } cases[] = {
        {"a shell given its path", "/bin/sh", {"-c", "exec \"$0\" perft 1", tool32}},
        {"a shell script naming it", "/bin/sh", {"-c", "ulimit -v 300000 && exec " + tool32 + " perft 1"}},
        {"another program given its path", "/usr/bin/env", {tool32, "perft", "1"}},
    };
    for (const Case& c : cases) {
        ProgramRun run;
        run.program = c.program;
        run.args = c.args;
        EXPECT_THROW(runProgram(run), std::logic_error) << c.what;
        EXPECT_THROW(InteractiveProgram program(run), std::logic_error) << c.what;
    }
    ProgramRun wrapped;
    wrapped.wrapper = {"/bin/sh", "-c", "exec \"$0\" perft 1", tool32};
    wrapped.program = "/bin/true";
    EXPECT_THROW(runProgram(wrapped), std::logic_error) << "a wrapper naming it";
}

TEST(Launcher, AWrapperRunsTheLaunchedProgram) {
    std::vector<std::string> tools = toolPrograms();
    for (const std::string& tool : tools) {
        ProgramRun run;
        run.wrapper = {"/bin/sh", "-c", "exec \"$@\"", "sh"};
        run.program = tool;
        run.args = {"perft", "1"};
        ProgramResult r = runProgram(run);
        EXPECT_EQ(r.exitCode, 0) << tool << r.err;
        EXPECT_NE(r.out.find("nodes 20\n"), std::string::npos) << tool << r.out;
    }
}

}  // namespace
