// Running the real programs in tests: start a program with arguments,
// environment, working directory and standard input; capture its standard
// output, standard error and exit status; kill it when it hangs.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
    std::string program;
    std::vector<std::string> args;
    std::string input;      // standard input, all of it there before the program starts
    std::string workDir;    // empty: the test's own working directory
    // Set in the child's environment; ORVEKHOME and ORVEKLOG are always
    // removed first.
    std::vector<std::pair<std::string, std::string>> env;
    int timeoutMs = 60000;  // ten times as long for an emulated program
    // Words before the program's own launch command: a command that runs the
    // rest of its command line itself (e.g. unshare -m sh -c '... exec "$@"').
    std::vector<std::string> wrapper;
    // The program's address space in KiB (0: no limit): its own limit when it
    // runs natively, the emulator's guest address space when it is emulated.
    long addressSpaceKb = 0;
    // Start `program` itself, not through the 32-bit launcher: for the
    // launcher's own probe only (the program_starts check keeps it there).
    bool direct = false;
    // When the tests run as root, run the program as the unprivileged user
    // nobody, for whom permissions hold.
    bool unprivileged = false;
    // The program starts with SIGPIPE ignored instead of its default action.
    bool ignorePipeSignal = false;
};

// Whether user nobody can run the program at path: it and every directory on
// the way must be open to others (a build in a private directory is not).
bool runnableByNobody(const std::string& path);

struct ProgramResult {
    std::string out;
    std::string err;
    int exitCode = -1;      // -1 when ended by a signal
    int termSignal = 0;
    bool timedOut = false;
};

// Runs to the end, with all of `input` waiting in a pipe on standard input
// (closed after it) so that the program sees the same input at every run.
ProgramResult runProgram(const ProgramRun& run);

// Starts the run with the given descriptors as its standard streams (the
// input, wrapper and timeout are the caller's business) and returns its pid:
// for tests that handle the pipes themselves.
int spawnProgram(const ProgramRun& run, int in, int out, int err);

// A program driven step by step through a pipe, for tests that must send
// input while it works.
class InteractiveProgram {
public:
    explicit InteractiveProgram(const ProgramRun& run);
    ~InteractiveProgram();
    InteractiveProgram(const InteractiveProgram&) = delete;
    InteractiveProgram& operator=(const InteractiveProgram&) = delete;

    bool running() const { return pid_ > 0; }
    void send(const std::string& text);
    // Waits until `text` stands in standard output at or after byte `from`;
    // returns its position, or std::string::npos after timeoutMs.
    size_t waitForOutput(const std::string& text, size_t from = 0, int timeoutMs = 20000);
    // Waits until the predicate holds for standard output; false after timeoutMs.
    bool waitUntil(const std::function<bool(const std::string&)>& holds, int timeoutMs = 20000);
    void closeInput();
    void sendSignal(int signal);
    // Closes standard input, waits for the end (killing it after timeoutMs).
    ProgramResult finish(int timeoutMs = 20000);
    const std::string& output() const { return result_.out; }

private:
    // Reads what is there; waits at most waitMs. False once both outputs closed.
    bool pump(int waitMs);
    int pid_ = -1;
    int timeScale_ = 1;     // ten for an emulated program
    int inFd_ = -1, outFd_ = -1, errFd_ = -1;
    ProgramResult result_;
};

// A fresh directory under /tmp, removed with everything in it at the end.
struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// The path of an installed program, searched in PATH and in /usr/games;
// a name with a slash is taken as a path. Empty when it is not there.
std::string findProgram(const std::string& name);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
bool fileExists(const std::string& path);
// Number of non-overlapping occurrences of `part` in `text`.
int countOccurrences(const std::string& text, const std::string& part);
