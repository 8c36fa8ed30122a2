// Not compiled: a test that starts the engine itself, which the check refuses.
ProgramResult startItself(const std::vector<char*>& argv) {
    pid_t pid = fork();
    if (pid == 0) execvp(argv[0], argv.data());
    return waitFor(pid);
}
