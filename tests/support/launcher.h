// How the tests start the programs. The 32-bit programs run natively where
// the kernel allows it, else under an emulator (qemu-i386), else not at all;
// the suite's first test (run32_probe) finds out once and leaves its finding
// in the build directory, and every start of a 32-bit program goes through
// launchCommand. ORVEK_RUN32 forces the way: "native", or an emulator's name
// or path (e.g. ORVEK_RUN32=qemu-i386).
//
// A start past the launcher works where the kernel runs 32-bit code and fails
// where it does not, so it is refused on every machine: the runner checks
// each command it starts (refuseLaunchBypass), and the program_starts test
// keeps process starts in the runner and direct starts in the probe.
#pragma once

#include <string>
#include <vector>

struct Launcher32 {
    enum Mode { native, emulated, unavailable } mode = unavailable;
    std::string emulator;   // the emulator's name or path when emulated
    std::string reason;     // one line: how they run, or why they cannot
};

// Runs the probe on this machine (what run32_probe does).
Launcher32 probeLauncher32();
// The probe's finding as left by run32_probe, else probed now (once per process).
const Launcher32& launcher32();
// The file run32_probe writes and launcher32 reads.
std::string launcher32File();

// True for a 32-bit ELF program.
bool isProgram32(const std::string& path);
// The command line that starts `program`: the emulator first for an emulated
// 32-bit program. A 32-bit program that cannot run here is started as it is
// (and fails); tests avoid that through the lists below. An address-space
// limit (KiB, 0 for none) becomes the emulator's guest address space;
// natively the runner sets it as the program's own limit.
std::vector<std::string> launchCommand(const std::string& program, long addressSpaceKb = 0);
// Whether an address-space limit can be laid on `program` here: always
// natively, under an emulator only when it is qemu (its -R option).
bool addressSpaceLimitable(const std::string& program);
// Throws std::logic_error when `command` names a 32-bit program (its path,
// alone or inside a word such as a shell script) anywhere but at index
// `launched`, the program that launchCommand put there.
void refuseLaunchBypass(const std::vector<std::string>& command, size_t launched);
// A time limit for `program`: emulated programs get ten times as long.
int launchTimeout(const std::string& program, int ms);

// The 32-bit programs when they can run here. When they cannot, the current
// test is marked skipped with the reason (what it runs on the 64-bit
// programs still counts: a failure there still fails it).
bool programs32Runnable();
