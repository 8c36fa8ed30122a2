// How the tests start the programs. The 32-bit programs run natively where
// the kernel allows it, else under an emulator (qemu-i386), else not at all;
// the suite's first test (run32_probe) finds out once and leaves its finding
// in the build directory, and every start of a 32-bit program goes through
// launchCommand. ORVEK_RUN32 forces the way: "native", or an emulator's name
// or path (e.g. ORVEK_RUN32=qemu-i386).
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
// (and fails); tests avoid that through the lists below.
std::vector<std::string> launchCommand(const std::string& program);
// A time limit for `program`: emulated programs get ten times as long.
int launchTimeout(const std::string& program, int ms);

// The 32-bit programs when they can run here. When they cannot, the current
// test is marked skipped with the reason (what it runs on the 64-bit
// programs still counts: a failure there still fails it).
bool programs32Runnable();
