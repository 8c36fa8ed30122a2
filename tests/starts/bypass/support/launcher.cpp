// Not compiled: the launcher's probe may start a program direct.
bool probe() {
    ProgramRun run;
    run.direct = true;
    return runProgram(run).exitCode == 0;
}
