// run32_probe: finds out how the 32-bit programs can run on this machine and
// leaves the finding for the rest of the suite.
#include <cstdio>
#include <fstream>

#include "support/launcher.h"

int main() {
    Launcher32 l = probeLauncher32();
    std::ofstream file(launcher32File() + ".tmp");
    file << (int)l.mode << "\n" << l.emulator << "\n" << l.reason << "\n";
    file.close();
    if (!file || std::rename((launcher32File() + ".tmp").c_str(), launcher32File().c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s\n", launcher32File().c_str());
        return 1;
    }
    std::printf("%s%s\n", l.mode == Launcher32::unavailable ? "32-bit tests skipped: " : "", l.reason.c_str());
    return 0;
}
