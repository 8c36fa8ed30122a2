// End to end: the Debian package that `cpack -G DEB` makes from the build:
// its files, its control fields, the engine as the package lays it out, and
// lintian's verdict. Skipped, with the reason, where the Debian tools are
// missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/engines.h"
#include "support/runner.h"

namespace {

ProgramResult shell(const std::string& command) {
    ProgramRun run;
    run.program = "/bin/sh";
    run.args = {"-c", command};
    run.timeoutMs = 300000;
    return runProgram(run);
}

// The first of the programs that is not on this machine, "" when all are.
std::string missingProgram(const std::vector<std::string>& programs) {
    for (const std::string& p : programs)
        if (shell("command -v '" + p + "' >/dev/null").exitCode != 0) return p;
    return "";
}

// The package, made once for all the tests of this program.
struct Package {
    ScratchDir dir;
    std::string deb;       // its path, "" when it could not be made
    std::string failure;
};

const Package& package() {
    static Package made;
    static bool tried = false;
    if (!tried) {
        tried = true;
        ProgramResult r = shell(std::string("'") + ORVEK_CPACK_COMMAND + "' -G DEB --config '" ORVEK_BINARY_DIR
                                "/CPackConfig.cmake' -B '" + made.dir.path + "'");
        if (DIR* d = opendir(made.dir.path.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".deb") == 0) made.deb = made.dir.file(name);
            }
            closedir(d);
        }
        if (r.exitCode != 0 || made.deb.empty()) made.failure = "cpack failed:\n" + r.out + r.err;
    }
    return made;
}

// Why the package cannot be checked here, "" when it can.
std::string missingTools(std::vector<std::string> more = {}) {
    more.insert(more.begin(), {"dpkg-deb", "dpkg-shlibdeps"});
    std::string missing = missingProgram(more);
    return missing.empty() ? "" : missing + " is not installed (Debian packages dpkg-dev, lintian)";
}

TEST(DebianPackage, Files) {
    if (!missingTools().empty()) GTEST_SKIP() << missingTools();
    ASSERT_EQ(package().failure, "");
    ProgramResult listing = shell("dpkg-deb -c '" + package().deb + "'");
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    // "MODE OWNER SIZE DATE TIME ./PATH[ -> TARGET]": everything but directories.
    std::vector<std::string> entries;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string mode, owner, size, date, time, path;
        fields >> mode >> owner >> size >> date >> time >> std::ws;
        std::getline(fields, path);
        EXPECT_EQ(owner, "root/root") << line;
        ASSERT_EQ(path.compare(0, 2, "./"), 0) << line;
        if (mode[0] != 'd') entries.push_back(mode.substr(0, 1) + " " + path.substr(2));
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "- usr/games/orvek-tool",
                           "- usr/games/orvek64",
                           "- usr/share/doc/orvek/changelog.gz",
                           "- usr/share/doc/orvek/copyright",
                           "- usr/share/games/orvek/book.bin",
                           "- usr/share/games/orvek/bookc.bin",
                           "- usr/share/games/plugins/xboard/orvek.eng",
                           "- usr/share/man/man6/orvek-tool.6.gz",
                           "- usr/share/man/man6/orvek64.6.gz",
                           "l usr/games/orvek -> orvek64",
                           "l usr/share/man/man6/orvek.6.gz -> orvek64.6.gz",
                       }));

    ProgramResult fields = shell("dpkg-deb -f '" + package().deb + "' Package Section Depends");
    EXPECT_EQ(fields.exitCode, 0);
    EXPECT_NE(fields.out.find("Package: orvek\nSection: games\nDepends: "), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("libstdc++6"), std::string::npos) << fields.out;
}

// The packaged engine, unpacked anywhere, plays its packaged book from an
// empty directory; the copyright file names the book's source and licence.
TEST(DebianPackage, UnpackedEnginePlaysItsBook) {
    if (!missingTools().empty()) GTEST_SKIP() << missingTools();
    ASSERT_EQ(package().failure, "");
    ScratchDir root, work;
    ASSERT_EQ(shell("dpkg-deb -x '" + package().deb + "' '" + root.path + "'").exitCode, 0);
    ProgramResult r = runSession({"orvek", root.file("usr/games/orvek")}, work.path, "xboard\nnew\ne2e4\nquit\n",
                                 {"-h", "1", "-log", "off"});
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(" Book - "), std::string::npos) << r.out;
    std::string copyright = readFile(root.file("usr/share/doc/orvek/copyright"));
    for (const char* part : {"chesslablab/chess-data", "90035666210fc48f21adf9dad9a868539ad5b35d",
                             "Files: usr/share/games/orvek/*", "License: Expat", "Permission is hereby granted"})
        EXPECT_NE(copyright.find(part), std::string::npos) << part;
}

TEST(DebianPackage, LintianFindsNoErrors) {
    if (!missingTools({"lintian"}).empty()) GTEST_SKIP() << missingTools({"lintian"});
    ASSERT_EQ(package().failure, "");
    ProgramResult r = shell("lintian --fail-on error '" + package().deb + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(countOccurrences("\n" + r.out, "\nE: "), 0) << r.out;
}

}  // namespace
