// Not compiled: the runner may start programs.
int spawn(char** argv) {
    int pid = fork();
    if (pid == 0) execvpe(argv[0], argv, environ);
    return pid;
}
