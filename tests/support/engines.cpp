/*
 * Lists the engine and tool programs that can run here and drives sessions on them.
 * expectSessionOutput goes through the engines and calls runSession, which fills in the ProgramRun
 * begun by engineRun and hands it to runProgram. The banner and table lines are fixed texts to
 * build expected output from.
 */
#include "support/engines.h"

#include <gtest/gtest.h>

#include "support/launcher.h"

std::vector<EngineProgram> enginePrograms() {
    std::vector<EngineProgram> programs = {{"orvek64", ORVEK64_PATH}};
    if (programs32Runnable()) programs.push_back({"orvek32", ORVEK32_PATH});
    return programs;
}

std::vector<std::string> toolPrograms() {
    std::vector<std::string> tools = {ORVEK_TOOL_PATH};
    if (programs32Runnable()) tools.push_back(ORVEK_TOOL32_PATH);
    return tools;
}

const char* const engineBanner =
    "Orvek v2.2.2 ZK\n"
    "Free to use, copy and study; no warranty of any kind.\n"
    "Written by Dalquen.\n"
    "\n";

const char* const smallTableLines =
    "Tranposition: 65536 positions\n"
    "Hash table size: 1024k\n"
    "Mask: 0x7fff\n";

ProgramResult runSession(const EngineProgram& engine, const std::string& dir, const std::string& input,
                         std::vector<std::string> args,
                         std::vector<std::pair<std::string, std::string>> env) {
    ProgramRun run = engineRun(engine, dir);
    // Replaces engineRun's arguments as a whole, so a caller with its own list must repeat "-h 1"
    // to keep the small table.
    run.args = std::move(args);
    run.input = input;
    run.env = std::move(env);
    return runProgram(run);
}

ProgramRun engineRun(const EngineProgram& engine, const std::string& dir) {
    ProgramRun run;
    run.program = engine.path;
    run.args = {"-h", "1"};
    run.workDir = dir;
    return run;
}

void expectSessionOutput(const std::string& input, const std::string& expected) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        // The input must end in a newline, or "quit" would join its last line.
        ProgramResult r = runSession(engine, dir.path, input + "quit\n");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, expected);
    }
}

std::string fairyMaxCommand() {
    std::string fairymax = findProgram("fairymax"), setarch = findProgram("setarch");
    // Without setarch this falls back to the plain program path, and without Fairy-Max to "".
    if (fairymax.empty() || setarch.empty()) return fairymax;
    return setarch + " -R " + fairymax;
}
