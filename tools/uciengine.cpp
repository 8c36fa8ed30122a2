// A child process speaking UCI on its standard input and output.
#include "tools/uciengine.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <strings.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Starts a child process with its standard input and output on pipes, then exchanges text lines
// with it under time limits. Starting ends in a handshake, which reuses the general send and wait
// functions and fills in the engine's name and options on the way. Bytes read beyond the current
// line stay in the engine's pending text for the next read. Stopping reaps the child and resets
// the struct.
const int handshakeMs = 10000;

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The space added at the end flushes the last word. Runs of blanks yield no empty words, and
// quotes have no special meaning, so an argument cannot contain a space.
std::vector<std::string> commandWords(const std::string& command) {
    std::vector<std::string> words;
    std::string word;
    for (char c : command + " ") {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

}  // namespace

bool startUciEngine(const std::string& command, UciEngine& engine, std::string& error) {
    std::vector<std::string> words = commandWords(command);
    if (words.empty()) {
        error = "no engine command";
        return false;
    }
    // A write to an engine that has ended must fail, not end the tool.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], failed[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(failed) != 0) {
        error = std::string("pipe: ") + strerror(errno);
        return false;
    }
    // A successful execvp closes this end, so the parent reads end of file; a failed one leaves it
    // open for sending errno.
    fcntl(failed[1], F_SETFD, FD_CLOEXEC);
    int pid = fork();
    if (pid < 0) {
        error = std::string("fork: ") + strerror(errno);
        return false;
    }
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]), close(in[1]), close(out[0]), close(out[1]), close(failed[0]);
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(&w[0]);
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Tell the parent why the program did not start.
        int code = errno;
        if (write(failed[1], &code, sizeof code) < 0) _exit(127);
        _exit(127);
    }
    // The parent drops its copies of the child's ends. Holding failed[1] would block the read
    // below forever, and holding out[1] would hide the engine's exit from later reads.
    close(in[0]), close(out[1]), close(failed[1]);
    engine.pid = pid;
    engine.toEngine = in[1];
    engine.fromEngine = out[0];
    engine.command = command;
    int code = 0;
    ssize_t got = read(failed[0], &code, sizeof code);
    close(failed[0]);
    if (got == (ssize_t)sizeof code) {
        error = "cannot start " + words[0] + " (" + strerror(code) + ")";
        stopUciEngine(engine);
        return false;
    }
    std::string line;
    if (!sendToEngine(engine, "uci") || !waitForEngine(engine, "uciok", line, handshakeMs)) {
        error = command + " does not answer \"uci\" with \"uciok\"";
        stopUciEngine(engine);
        return false;
    }
    if (engine.name.empty()) engine.name = command;
    return true;
}

bool sendToEngine(UciEngine& engine, const std::string& line) {
    std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(engine.toEngine, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += (size_t)n;
    }
    return true;
}

bool readEngineLine(UciEngine& engine, std::string& line, int timeoutMs) {
    long long deadline = nowMs() + timeoutMs;
    for (;;) {
        // Buffered text comes first: with "a\nb\nc" pending, this call returns "a" and leaves
        // "b\nc", without polling.
        size_t end = engine.pending.find('\n');
        if (end != std::string::npos) {
            line = engine.pending.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            engine.pending.erase(0, end + 1);
            return true;
        }
        // Recomputed on each pass, so a line arriving in pieces cannot stretch the timeout. On
        // timeout the partial line stays pending.
        long long left = deadline - nowMs();
        if (left <= 0) return false;
        pollfd watch = {engine.fromEngine, POLLIN, 0};
        int ready = poll(&watch, 1, (int)left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[4096];
        ssize_t n = read(engine.fromEngine, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        engine.pending.append(buffer, (size_t)n);
    }
}

bool waitForEngine(UciEngine& engine, const std::string& prefix, std::string& line, int timeoutMs) {
    long long deadline = nowMs() + timeoutMs;
    for (;;) {
        // All lines share one deadline, so a chatty engine cannot prolong the wait.
        long long left = deadline - nowMs();
        if (left <= 0 || !readEngineLine(engine, line, (int)left)) return false;
        if (line.rfind("id name ", 0) == 0) engine.name = line.substr(8);
        if (line.rfind("option name ", 0) == 0) {
            size_t type = line.find(" type ");
            // In "option name Hash type spin" the name starts at 12 and " type " at 16, so 4
            // characters, "Hash", are kept.
            engine.options.push_back(line.substr(12, type == std::string::npos ? std::string::npos : type - 12));
        }
        // The prefix must end at a word boundary: "uciok" matches "uciok" or "uciok x", but not
        // "uciokay".
        if (line.compare(0, prefix.size(), prefix) == 0 &&
            (line.size() == prefix.size() || line[prefix.size()] == ' '))
            return true;
    }
}

bool engineHasOption(const UciEngine& engine, const std::string& name) {
    for (const std::string& option : engine.options)
        if (strcasecmp(option.c_str(), name.c_str()) == 0) return true;
    return false;
}

void stopUciEngine(UciEngine& engine) {
    if (engine.pid <= 0) return;
    sendToEngine(engine, "quit");
    close(engine.toEngine);
    // A moment to leave by itself, then no more.
    for (int i = 0; i < 100; i++) {
        // Polls up to 100 times, 20 ms apart, about two seconds. Once reaped, the pid is cleared
        // so that the kill below cannot hit an unrelated process.
        if (waitpid(engine.pid, nullptr, WNOHANG) == engine.pid) {
            engine.pid = -1;
            break;
        }
        usleep(20000);
    }
    if (engine.pid > 0) {
        kill(engine.pid, SIGKILL);
        waitpid(engine.pid, nullptr, 0);
    }
    close(engine.fromEngine);
    // Back to pid -1, which makes a second stop return at once.
    engine = UciEngine();
}
