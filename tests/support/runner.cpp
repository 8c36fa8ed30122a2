/*
 * Starts programs in a child process with pipes on their standard streams and collects output and
 * exit status, next to small helpers for files, paths and text. A ProgramRun becomes a command
 * line in commandFor, which spawn forks and executes; the parent then polls the pipes against a
 * deadline. runProgram does this in one call, while InteractiveProgram keeps pid and descriptors
 * between calls and gathers output through pump. In both, a descriptor of -1 means closed, and the
 * end of both outputs ends the reading before the child is waited for.
 */
#include "support/runner.h"

#include "support/launcher.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Serves as both the user and the group id when spawn gives up root.
const unsigned nobodyId = 65534;

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting without end.
int msLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : (int)left;
}

void makePipe(int fds[2]) {
    // Close-on-exec keeps the parent's pipe ends out of the started program. If it inherited the
    // write end of its own input, it would never see end of file. The copies that dup2 makes on 0,
    // 1 and 2 don't carry the flag and stay open.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

std::vector<std::string> childEnvironment(const ProgramRun& run) {
    std::vector<std::string> env;
    // The lengths 10 and 9 include the equals sign, so only these exact names are dropped, not
    // longer names that begin alike. The run's own pairs come afterwards and may set either name
    // again.
    for (char** e = environ; *e; e++)
        if (strncmp(*e, "ORVEKHOME=", 10) != 0 && strncmp(*e, "ORVEKLOG=", 9) != 0) env.push_back(*e);
    for (auto& kv : run.env) env.push_back(kv.first + "=" + kv.second);
    return env;
}

// The whole command line that starts the run: wrapper, launch command,
// arguments. Refuses (throws) a command that would start a 32-bit program
// past the launcher.
struct Command {
    std::vector<std::string> words;
    rlim_t limitBytes = 0;   // the program's own address-space limit, 0: none
};

Command commandFor(const ProgramRun& run) {
    std::vector<std::string> launch = run.direct ? std::vector<std::string>{run.program}
                                                 : launchCommand(run.program, run.addressSpaceKb);
    Command c;
    c.words = run.wrapper;
    // Index of the launch command's last word: with a wrapper of 3 words and a launch command of 2
    // it is 3 + 2 - 1 = 4.
    size_t launched = c.words.size() + launch.size() - 1;
    c.words.insert(c.words.end(), launch.begin(), launch.end());
    c.words.insert(c.words.end(), run.args.begin(), run.args.end());
    refuseLaunchBypass(c.words, launched);
    // Under an emulator the limit is its guest space, in the launch command.
    if (run.addressSpaceKb > 0 && launch.size() == 1) c.limitBytes = (rlim_t)run.addressSpaceKb * 1024;
    return c;
}

// Forks and executes the command with the three given descriptors as its
// standard streams. Returns the child's pid.
int spawn(const ProgramRun& run, const Command& command, int in, int out, int err) {
    // Holds for the whole test process from here on: writing to a program that has ended then
    // fails with an error instead of killing the tests.
    signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> env = childEnvironment(run);
    // Both arrays point into the strings of command and env, so those must stay unchanged until
    // the exec. They are built before the fork so that the child has no memory to allocate.
    std::vector<char*> argv, envp;
    for (auto& a : command.words) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    rlimit limit = {command.limitBytes, command.limitBytes};
    int pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // An ignored signal stays ignored across exec, so the child must undo the parent's setting
        // unless the run asks for it.
        signal(SIGPIPE, run.ignorePipeSignal ? SIG_IGN : SIG_DFL);
        // Done while still privileged, so the directory may be one that nobody could not enter.
        // Setup failures end the child with 126 and a failed exec with 127, which the parent sees
        // as ordinary exit codes.
        if (!run.workDir.empty() && chdir(run.workDir.c_str()) != 0) _exit(126);
        if (command.limitBytes && setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        // Groups and group id go first: after setuid the process no longer has the right to change
        // them.
        if (run.unprivileged && getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobodyId) != 0 ||
                                                  setuid(nobodyId) != 0))
            _exit(126);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

void recordStatus(int status, ProgramResult& result) {
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.termSignal = WTERMSIG(status);
}

// Appends what is readable on fd to text; closes fd and sets it to -1 at its end.
void drain(int& fd, std::string& text) {
    // One read per call: anything beyond 8192 bytes waits for the caller's next poll.
    char chunk[8192];
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
        // An interrupted or empty-handed read falls through both branches and leaves fd open for
        // another try; other errors count as the end.
        text.append(chunk, (size_t)n);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(fd);
        fd = -1;
    }
}

}  // namespace

int spawnProgram(const ProgramRun& run, int in, int out, int err) {
    return spawn(run, commandFor(run), in, out, err);
}

ProgramResult runProgram(const ProgramRun& run) {
    Command command = commandFor(run);
    int in[2], out[2], err[2];
    makePipe(in);
    makePipe(out);
    makePipe(err);
    // Put the whole input into the pipe before the program starts, so that
    // every run finds the same bytes waiting whenever it looks.
    if (run.input.size() > 60000) fcntl(in[1], F_SETPIPE_SZ, (int)run.input.size() + 4096);
    // Nobody reads yet, so a blocking write would hang once the pipe is full. What doesn't fit is
    // sent from the poll loop below.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    size_t written = 0;
    while (written < run.input.size()) {
        ssize_t n = write(in[1], run.input.data() + written, run.input.size() - written);
        if (n <= 0) break;
        written += (size_t)n;
    }
    ProgramResult result;
    int pid = spawn(run, command, in[0], out[1], err[1]);
    // The parent must drop the child's ends, or its own copies of the write ends would keep the
    // outputs from ever reaching end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    int inFd = in[1], outFd = out[0], errFd = err[0];
    // Closing gives the program end of file after the last byte; empty input gets here at once,
    // with 0 of 0 written.
    if (written == run.input.size()) {
        close(inFd);
        inFd = -1;
    }
    int timeoutMs = run.direct ? run.timeoutMs : launchTimeout(run.program, run.timeoutMs);
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int count = 0;
        if (outFd >= 0) fds[count++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[count++] = {errFd, POLLIN, 0};
        if (inFd >= 0) fds[count++] = {inFd, POLLOUT, 0};
        int ready = poll(fds, count, msLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        // Zero means the deadline has passed; a poll error other than an interruption is reported
        // as a timeout too.
        if (ready <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        for (int i = 0; i < count; i++) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == outFd) drain(outFd, result.out);
            else if (fds[i].fd == errFd) drain(errFd, result.err);
            else {
                ssize_t n = write(inFd, run.input.data() + written, run.input.size() - written);
                if (n > 0) written += (size_t)n;
                // The program no longer reads its input: counting the rest as written closes the
                // pipe, while its output is still collected.
                if (n < 0 && errno != EAGAIN) written = run.input.size();
                if (written == run.input.size()) {
                    close(inFd);
                    inFd = -1;
                }
            }
        }
    }
    for (int fd : {inFd, outFd, errFd})
        if (fd >= 0) close(fd);
    int status = 0;
    // After a timeout this collects the killed child, so the result has SIGKILL as termSignal and
    // exitCode stays -1.
    waitpid(pid, &status, 0);
    recordStatus(status, result);
    return result;
}

InteractiveProgram::InteractiveProgram(const ProgramRun& run) {
    Command command = commandFor(run);
    int in[2], out[2], err[2];
    makePipe(in);
    makePipe(out);
    makePipe(err);
    pid_ = spawn(run, command, in[0], out[1], err[1]);
    // Scaling a timeout of 1 yields the factor itself, which later multiplies the timeout of each
    // wait.
    if (!run.direct) timeScale_ = launchTimeout(run.program, 1);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    inFd_ = in[1];
    outFd_ = out[0];
    errFd_ = err[0];
}

InteractiveProgram::~InteractiveProgram() {
    // finish sets pid_ to -1 once the child is collected, so a number the system may have reused
    // is never signalled here.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {inFd_, outFd_, errFd_})
        if (fd >= 0) close(fd);
}

// Blocks while the pipe is full, and gives up on the remaining text when the program has closed
// its input.
void InteractiveProgram::send(const std::string& text) {
    size_t written = 0;
    while (inFd_ >= 0 && written < text.size()) {
        ssize_t n = write(inFd_, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += (size_t)n;
    }
}

bool InteractiveProgram::pump(int waitMs) {
    if (outFd_ < 0 && errFd_ < 0) return false;
    pollfd fds[2];
    int count = 0;
    if (outFd_ >= 0) fds[count++] = {outFd_, POLLIN, 0};
    if (errFd_ >= 0) fds[count++] = {errFd_, POLLIN, 0};
    // A timeout or an interruption reads nothing, yet the result is still true while an output is
    // open.
    if (poll(fds, count, waitMs) > 0) {
        for (int i = 0; i < count; i++) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == outFd_) drain(outFd_, result_.out);
            else drain(errFd_, result_.err);
        }
    }
    return outFd_ >= 0 || errFd_ >= 0;
}

// Positions count from the start of the whole output: with "a\nb\n" received, searching "b" from 2
// returns 2. Searching the gathered text again after each read also finds a match split over two
// reads.
size_t InteractiveProgram::waitForOutput(const std::string& text, size_t from, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs * timeScale_);
    for (;;) {
        size_t at = result_.out.size() >= from ? result_.out.find(text, from) : std::string::npos;
        if (at != std::string::npos) return at;
        int left = msLeft(deadline);
        if (left == 0 || !pump(left < 50 ? left : 50)) {
            at = result_.out.size() >= from ? result_.out.find(text, from) : std::string::npos;
            if (at != std::string::npos || left == 0) return at;
        }
    }
}

// The predicate gets the whole output so far, possibly ending in mid-line, and is asked before the
// first wait. Once both outputs are closed its last answer is returned without waiting for the
// deadline.
bool InteractiveProgram::waitUntil(const std::function<bool(const std::string&)>& holds, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs * timeScale_);
    for (;;) {
        if (holds(result_.out)) return true;
        int left = msLeft(deadline);
        if (left == 0) return false;
        if (!pump(left < 50 ? left : 50)) return holds(result_.out);
    }
}

void InteractiveProgram::closeInput() {
    if (inFd_ >= 0) close(inFd_);
    inFd_ = -1;
}

void InteractiveProgram::sendSignal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

ProgramResult InteractiveProgram::finish(int timeoutMs) {
    closeInput();
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs * timeScale_);
    // Slices of 50 ms let the deadline be checked even when the program is silent.
    while (pump(50)) {
        if (msLeft(deadline) == 0) {
            result_.timedOut = true;
            kill(pid_, SIGKILL);
            break;
        }
    }
    if (pid_ > 0) {
        int status = 0;
        waitpid(pid_, &status, 0);
        recordStatus(status, result_);
        pid_ = -1;
    }
    return result_;
}

ScratchDir::ScratchDir() {
    // A writable array, since mkdtemp puts the chosen name in place of the X characters.
    char pattern[] = "/tmp/orvek-test-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

ScratchDir::~ScratchDir() {
    // Depth-first order empties each directory before removing it, and links are removed
    // themselves, not followed to files outside.
    nftw(path.c_str(),
         [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 16,
         FTW_DEPTH | FTW_PHYS);
}

std::string findProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
    std::string dirs = std::string(getenv("PATH") ? getenv("PATH") : "") + ":/usr/games";
    std::stringstream list(dirs);
    std::string dir;
    while (std::getline(list, dir, ':')) {
        std::string path = dir + "/" + name;
        // Empty entries, such as the one an unset PATH leaves before /usr/games, are skipped
        // rather than taken as the current directory.
        if (!dir.empty() && access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

// A file that cannot be opened gives an empty text, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary);
    file << content;
}

bool fileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

int countOccurrences(const std::string& text, const std::string& part) {
    int count = 0;
    // The search resumes behind each match, so "aa" counts once in "aaa". part must not be empty,
    // or the search would not advance.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        count++;
    return count;
}

bool runnableByNobody(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !(info.st_mode & S_IXOTH)) return false;
    for (std::string dir = path; dir.rfind('/') != std::string::npos && dir != "/";) {
        // Goes up one directory at a time: /opt/a/prog checks /opt/a, /opt and /. The minimum
        // length of 1 keeps the root's slash. A relative path is checked only as far as its own
        // words reach.
        dir = dir.substr(0, std::max<size_t>(dir.rfind('/'), 1));
        if (stat(dir.c_str(), &info) != 0 || !(info.st_mode & S_IXOTH)) return false;
    }
    return true;
}
