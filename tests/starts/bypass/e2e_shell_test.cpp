// Not compiled: a test that starts the 32-bit engine past the launcher.
TEST(Startup, TableThatCannotBeAllocated) {
    ProgramRun run;
    run.program = "/bin/sh";
    run.args = {"-c", "ulimit -v 300000 && exec \"$0\" -h 1024", ORVEK32_PATH};
    run.direct = true;
    EXPECT_EQ(runProgram(run).exitCode, 1);
    EXPECT_EQ(system("rm -rf scratch"), 0);
}
