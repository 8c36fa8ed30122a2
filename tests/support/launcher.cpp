/*
 * Finds out how 32-bit programs can be started and shapes their command lines to suit.
 * probeLauncher32 makes trial runs of the tool; launcher32 takes the finding left in the build
 * directory, or probes when there is none, and keeps it for the life of the process.
 * launchCommand, the time limits and the skipping of tests all follow that one finding.
 * refuseLaunchBypass guards the other side, rejecting commands that name a 32-bit program outside
 * the launched position.
 */
#include "support/launcher.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "support/runner.h"

namespace {

// orvek-tool32 counting the moves of the start position, started natively
// (no emulator given) or under the emulator.
bool tool32Runs(const std::string& emulator) {
    ProgramRun run;
    if (!emulator.empty()) run.wrapper = {emulator};
    run.program = ORVEK_TOOL32_PATH;
    run.args = {"perft", "1"};
    // launchCommand asks launcher32 for the mode, and launcher32 may be waiting for this very
    // probe, so the trial start must not depend on its answer.
    run.direct = true;
    ProgramResult r = runProgram(run);
    return r.exitCode == 0 && r.out.find("nodes 20\n") != std::string::npos;
}

// On either failure the mode keeps its default, unavailable, and the reason says which condition
// failed.
Launcher32 emulatedBy(const std::string& emulator, const std::string& why) {
    Launcher32 l;
    if (findProgram(emulator).empty()) {
        l.reason = why + " and the emulator " + emulator + " is not installed (Debian package qemu-user)";
    } else if (!tool32Runs(emulator)) {
        l.reason = why + " and orvek-tool32 does not run under " + emulator;
    } else {
        l.mode = Launcher32::emulated;
        l.emulator = emulator;
        l.reason = "32-bit programs run under " + emulator + " (" + why + ")";
    }
    return l;
}

}  // namespace

Launcher32 probeLauncher32() {
    Launcher32 l;
    if (std::string(ORVEK_TOOL32_PATH).empty()) {
        l.reason = "the 32-bit programs are not built (ORVEK_BUILD_32=OFF)";
        return l;
    }
    const char* forced = getenv("ORVEK_RUN32");
    std::string choice = forced ? forced : "";
    // A forced emulator is the sole candidate: if it fails, neither a native run nor qemu-i386 is
    // tried.
    if (!choice.empty() && choice != "native") return emulatedBy(choice, "ORVEK_RUN32=" + choice);
    if (tool32Runs("")) {
        l.mode = Launcher32::native;
        l.reason = "32-bit programs run natively";
        return l;
    }
    if (choice == "native") {
        l.reason = "ORVEK_RUN32=native, but this kernel refuses 32-bit programs";
        return l;
    }
    return emulatedBy("qemu-i386", "this kernel refuses 32-bit programs");
}

std::string launcher32File() { return std::string(ORVEK_BINARY_DIR) + "/run32.txt"; }

const Launcher32& launcher32() {
    static const Launcher32 found = [] {
        Launcher32 l;
        std::ifstream file(launcher32File());
        int mode = -1;
        // A missing file, a first line that is no number or a mode out of range all lead to a
        // fresh probe.
        if (file >> mode && mode >= Launcher32::native && mode <= Launcher32::unavailable) {
            // Skips the newline after the number; otherwise the first getline would return an
            // empty emulator and the second would take the emulator for the reason.
            file.ignore(1);
            std::getline(file, l.emulator);
            std::getline(file, l.reason);
            l.mode = (Launcher32::Mode)mode;
            return l;
        }
        return probeLauncher32();
    }();
    return found;
}

bool isProgram32(const std::string& path) {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream file(path, std::ios::binary);
    char header[5] = {};
    file.read(header, sizeof header);
    return file && header[0] == 0x7f && header[1] == 'E' && header[2] == 'L' && header[3] == 'F' &&
           header[4] == 1;   // ELFCLASS32
}

namespace {

bool emulated(const std::string& program) {
    // The file check comes first, so starting a 64-bit program does not set off a probe.
    return isProgram32(program) && launcher32().mode == Launcher32::emulated;
}

bool emulatorIsQemu() {
    const std::string& e = launcher32().emulator;
    // Compares the base name: in "/usr/bin/qemu-i386" it starts at index 9. Without a slash rfind
    // gives npos, and adding 1 wraps to 0, the start of the name.
    return e.compare(e.rfind('/') + 1, 5, "qemu-") == 0;
}

// The 32-bit programs of this build, whose paths may also hide in a word.
std::vector<std::string> programs32() {
    std::vector<std::string> paths;
    // An empty path must stay out: find would match it in any word, and refuseLaunchBypass would
    // then reject harmless commands.
    for (const char* path : {ORVEK32_PATH, ORVEK_TOOL32_PATH})
        if (*path) paths.push_back(path);
    return paths;
}

}  // namespace

std::vector<std::string> launchCommand(const std::string& program, long addressSpaceKb) {
    if (!emulated(program)) return {program};
    if (addressSpaceKb > 0 && emulatorIsQemu())
        return {launcher32().emulator, "-R", std::to_string(addressSpaceKb) + "k", program};
    return {launcher32().emulator, program};
}

bool addressSpaceLimitable(const std::string& program) { return !emulated(program) || emulatorIsQemu(); }

void refuseLaunchBypass(const std::vector<std::string>& command, size_t launched) {
    for (size_t i = 0; i < command.size(); i++) {
        if (i == launched) continue;
        bool names32 = isProgram32(command[i]);
        for (const std::string& path : programs32()) names32 = names32 || command[i].find(path) != std::string::npos;
        if (names32)
            throw std::logic_error("'" + command[i] + "' would start a 32-bit program past the launcher, which "
                                   "fails on kernels that refuse 32-bit code: start it as the run's program");
    }
}

int launchTimeout(const std::string& program, int ms) {
    // More than one word means an emulator stands in front, so 2000 ms becomes 20000 ms.
    return launchCommand(program).size() > 1 ? ms * 10 : ms;
}

bool programs32Runnable() {
    if (std::string(ORVEK_TOOL32_PATH).empty()) return false;   // not built: nothing to run
    if (launcher32().mode != Launcher32::unavailable) return true;
    // GTEST_SKIP returns from the function it stands in without a value, which a bool function
    // cannot do; the lambda takes that return.
    [] { GTEST_SKIP() << "32-bit programs not run: " << launcher32().reason; }();
    return false;
}
