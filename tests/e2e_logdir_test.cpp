// End to end: where the debug logs go with "-log DIR", "-log off" and
// ORVEKLOG, and what a directory that cannot take them does.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/engines.h"
#include "support/runner.h"

namespace {

// Two log files: one from the start, one from "go".
const char* const twoGames = "xboard\nnew\ne2e4\ngo\nquit\n";
const char* const noBook = "Could not open book file.\n";

// The names in dir, sorted.
std::vector<std::string> namesIn(const std::string& dir) {
    // A directory that cannot be opened gives the same empty list as an empty one, so callers list
    // only directories the test's own user may read.
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    // readdir returns names in no set order; sorting lets callers compare with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// The whole line expected on standard error. The table of unusable directories passes it a
// "WORK/..." placeholder, which is filled in once the scratch directory exists.
std::string unusable(const std::string& dir, const std::string& reason) {
    return "Log directory " + dir + " cannot be used (" + reason + "); no debug log is written.\n";
}

TEST(LogDirectory, ChosenByOptionOrEnvironment) {
    // Where the two new logs must turn up; with nowhere, both directories keep just the file
    // planted in them.
    enum Where { work, logs, nowhere };
    struct Case {
        const char* label;
        std::vector<std::string> args;        // "LOGS" stands for the log directory
        std::string variable;                 // ORVEKLOG, "" for unset
        Where where;
    };
    const std::vector<Case> cases = {
        {"default", {}, "", work},
        {"-log DIR", {"-log", "LOGS"}, "", logs},
        {"ORVEKLOG=DIR", {}, "LOGS", logs},
        {"-log off", {"-log", "off"}, "", nowhere},
        {"ORVEKLOG=off", {}, "off", nowhere},
        {"the option wins over the variable", {"-log", "LOGS"}, "off", logs},
        {"... either way", {"-log", "off"}, "LOGS", nowhere},
        {"the last option wins", {"-log", "off", "-log", "LOGS"}, "", logs},
        {"an empty option: the working directory", {"-log", ""}, "LOGS", work},
        {"a trailing slash", {"-log", "LOGS/"}, "", logs},
    };
    for (const EngineProgram& engine : enginePrograms()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(engine.name + ": " + c.label);
            ScratchDir dir, logDir;
            // Earlier games in both places: the numbering goes on where the logs go.
            writeFile(dir.file("game.002"), "old\n");
            writeFile(logDir.file("game.004"), "old\n");
            std::vector<std::string> args = {"-h", "1"};
            // Only the first four characters are swapped, so "LOGS/" becomes the log directory's
            // path plus "/" and keeps the trailing slash under test. "-log", "off" and the empty
            // value pass through unchanged.
            for (const std::string& a : c.args)
                args.push_back(a.compare(0, 4, "LOGS") == 0 ? logDir.path + a.substr(4) : a);
            std::vector<std::pair<std::string, std::string>> env;
            if (!c.variable.empty()) env.push_back({"ORVEKLOG", c.variable == "LOGS" ? logDir.path : c.variable});
            ProgramResult r = runSession(engine, dir.path, twoGames, args, env);
            EXPECT_EQ(r.exitCode, 0);
            // The scratch directory holds no book, so this line is expected in every case; an
            // exact match also rules out a complaint about the log directory.
            EXPECT_EQ(r.err, noBook);
            // One move answers e2e4 and one follows "go", wherever the logs go.
            EXPECT_EQ(countOccurrences(r.out, "\nmove "), 2) << r.out;

            // The planted numbers differ so that the names show which directory was counted: logs
            // sent to logDir must be 005 and 006, following its own 004, and not 003, which would
            // follow the working directory's 002.
            std::vector<std::string> inWork = {"game.002"}, inLogs = {"game.004"};
            if (c.where == work) inWork = {"game.002", "game.003", "game.004"};
            if (c.where == logs) inLogs = {"game.004", "game.005", "game.006"};
            EXPECT_EQ(namesIn(dir.path), inWork);
            EXPECT_EQ(namesIn(logDir.path), inLogs);
            if (c.where == logs) {
                // rfind with position 0 matches only at the very start, so this is a prefix test.
                EXPECT_EQ(readFile(logDir.file("game.005")).rfind("entree: xboard\n", 0), 0u);
                EXPECT_EQ(readFile(logDir.file("game.006")).rfind("Demarrage.\n", 0), 0u);
                EXPECT_EQ(readFile(logDir.file("game.004")), "old\n");
            }
        }
    }
}

// The option's value is a directory, even one named like a number, and a
// relative one is taken from the working directory.
TEST(LogDirectory, OptionValueIsNeverATableSize) {
    for (const EngineProgram& engine : enginePrograms()) {
        ScratchDir dir;
        mkdir(dir.file("64").c_str(), 0755);
        ProgramResult r = runSession(engine, dir.path, "quit\n", {"-h", "1", "-log", "64"});
        // The output is compared whole, so table lines other than those expected with "-h 1" would
        // fail here.
        EXPECT_EQ(r.out, std::string(engineBanner) + smallTableLines + "Blanc (1): \n") << engine.name;
        EXPECT_TRUE(fileExists(dir.file("64/game.001")));
        EXPECT_FALSE(fileExists(dir.file("game.001")));
    }
}

TEST(LogDirectory, UnusableDirectoryIsReportedAndTheEnginePlaysOn) {
    struct Case {
        const char* label;
        // Empty means that "-log" is the last argument with nothing after it, unlike the empty
        // string passed as a value in ChosenByOptionOrEnvironment.
        std::string dir;            // "WORK" stands for the working directory
        std::string message;
    };
    const std::vector<Case> cases = {
        {"missing", "WORK/nosuch", unusable("WORK/nosuch", "No such file or directory")},
        {"a file", "WORK/plain", unusable("WORK/plain", "Not a directory")},
        {"below a file", "WORK/plain/logs", unusable("WORK/plain/logs", "Not a directory")},
        {"no value", "", "Option -log needs a directory or \"off\"; no debug log is written.\n"},
    };
    for (const EngineProgram& engine : enginePrograms()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(engine.name + ": " + c.label);
            ScratchDir dir;
            // Serves both as the path given for a directory and as the parent of one.
            writeFile(dir.file("plain"), "x\n");
            // Replaces the four letters and keeps the slash: "WORK/plain/logs" becomes the scratch
            // path plus "/plain/logs". Text without "WORK/", such as the message for a missing
            // value, comes back as it is.
            auto place = [&](std::string text) {
                size_t at = text.find("WORK/");
                return at == std::string::npos ? text : text.replace(at, 4, dir.path);
            };
            std::vector<std::string> args = {"-h", "1", "-log"};
            if (!c.dir.empty()) args.push_back(place(c.dir));
            ProgramResult r = runSession(engine, dir.path, twoGames, args);
            EXPECT_EQ(r.exitCode, 0);
            // The order matters: the log directory is reported before the book.
            EXPECT_EQ(r.err, place(c.message) + noBook);
            EXPECT_EQ(countOccurrences(r.out, "\nmove "), 2) << r.out;
            // The refused directory is not created, and the logs do not fall back to the working
            // directory.
            EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{"plain"});
        }
    }
}

// As an ordinary user (nobody, when the tests run as root): a directory
// without write permission is refused; one that can be written but not
// listed takes logs under fresh names, never appending to an earlier game's.
TEST(LogDirectory, PermissionsOfTheChosenDirectory) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        // Root is not held back by permission bits, so the engine has to run as nobody. The skip
        // leaves the whole test, not just this engine's turn.
        if (getuid() == 0 && !runnableByNobody(engine.path)) {
            GTEST_SKIP() << engine.path << " cannot be run by user nobody (a private build directory)";
        }
        ScratchDir work, logs;
        // 65534 is the user nobody here; owning both directories makes the owner bits set below
        // apply to the engine.
        if (getuid() == 0) {
            ASSERT_EQ(chown(work.path.c_str(), 65534, 65534), 0);
            ASSERT_EQ(chown(logs.path.c_str(), 65534, 65534), 0);
        }
        // Planted while the directory is still writable: under 0555 an ordinary user could not
        // create them.
        writeFile(logs.file("game.001"), "old one\n");
        writeFile(logs.file("game.002"), "old two\n");

        ProgramRun run = engineRun(engine, work.path);
        run.args = {"-h", "1", "-log", logs.path};
        run.input = twoGames;
        run.unprivileged = true;

        // Read and search without write: the directory can be listed, but no log can be created in
        // it.
        ASSERT_EQ(chmod(logs.path.c_str(), 0555), 0);
        ProgramResult readOnly = runProgram(run);
        EXPECT_EQ(readOnly.err, unusable(logs.path, "Permission denied") + noBook);
        EXPECT_EQ(countOccurrences(readOnly.out, "\nmove "), 2) << readOnly.out;

        // Write and search without read: files can be opened by name, but the numbers in use
        // cannot be listed. The same run is repeated, and its logs must land on 003 and 004, past
        // the two planted files.
        ASSERT_EQ(chmod(logs.path.c_str(), 0333), 0);
        ProgramResult unlisted = runProgram(run);
        // Restored before the checks, so that one that fails cannot leave the directory
        // unlistable.
        ASSERT_EQ(chmod(logs.path.c_str(), 0755), 0);
        EXPECT_EQ(unlisted.err, noBook);
        EXPECT_EQ(countOccurrences(unlisted.out, "\nmove "), 2) << unlisted.out;
        EXPECT_EQ(readFile(logs.file("game.001")), "old one\n");
        EXPECT_EQ(readFile(logs.file("game.002")), "old two\n");
        EXPECT_EQ(readFile(logs.file("game.003")).rfind("entree: xboard\n", 0), 0u);
        EXPECT_EQ(readFile(logs.file("game.004")).rfind("Demarrage.\n", 0), 0u);
        // Covers both runs: neither the refused directory nor the unlisted one sends logs here
        // instead.
        EXPECT_EQ(namesIn(work.path), std::vector<std::string>{});
    }
}

}  // namespace
