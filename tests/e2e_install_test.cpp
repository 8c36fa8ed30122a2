// End to end: the programs as `cmake --install --prefix` lays them out, run
// from other directories as a GUI runs them: which opening book they read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/engines.h"
#include "support/runner.h"

namespace {

const char* const replyToE4 = "xboard\nnew\ne2e4\nquit\n";

// The text after "Book - " on the summary line of a book move, "" for none.
std::string bookLine(const std::string& out) {
    size_t at = out.find("\n0 0 ");
    at = at == std::string::npos ? at : out.find(" 0 Book - ", at);
    if (at == std::string::npos) return "";
    size_t start = at + 10;
    return out.substr(start, out.find('\n', start) - start);
}

// Installs the build into prefix; "" on success, else what went wrong.
std::string installInto(const std::string& prefix) {
    ProgramRun run;
    run.program = ORVEK_CMAKE_COMMAND;
    run.args = {"--install", ORVEK_BINARY_DIR, "--prefix", prefix};
    ProgramResult r = runProgram(run);
    return r.exitCode == 0 ? "" : "cmake --install failed: " + r.out + r.err;
}

// One installation shared by the tests of this program.
const std::string& installedPrefix() {
    static ScratchDir dir;
    static std::string prefix = dir.file("prefix");
    static std::string failure = installInto(prefix);
    EXPECT_EQ(failure, "");
    return prefix;
}

std::vector<EngineProgram> installedEngines(const std::string& prefix) {
    std::vector<EngineProgram> installed;
    for (const EngineProgram& engine : enginePrograms())
        installed.push_back({engine.name, prefix + "/" ORVEK_INSTALL_BINDIR "/" + engine.name});
    return installed;
}

ProgramResult reply(const EngineProgram& engine, const std::string& dir,
                    std::vector<std::pair<std::string, std::string>> env = {}) {
    return runSession(engine, dir, replyToE4, {"-h", "1", "-log", "off"}, env);
}

// The book's answer to 1. e4 of the bundled book, as the build tree's engine
// gives it with ORVEKHOME pointing at the build directory.
std::string bundledReply() {
    EngineProgram built{"orvek64", ORVEK64_PATH};
    ScratchDir dir;
    return bookLine(reply(built, dir.path, {{"ORVEKHOME", ORVEK_BINARY_DIR}}).out);
}

// A book of its own in dir: six games of 1. e4 a6, so that its only reply
// to 1. e4 is one the bundled book never plays.
void writeOwnBook(const std::string& dir) {
    writeFile(dir + "/games.txt", "[ e4 a6 ] [ e4 a6 ] [ e4 a6 ] [ e4 a6 ] [ e4 a6 ] [ e4 a6 ]\n");
    EngineProgram built{"orvek64", ORVEK64_PATH};
    ProgramResult r = runSession(built, dir, "createbook games.txt\nquit\n", {"-h", "1", "-log", "off"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(fileExists(dir + "/book.bin"));
    ASSERT_TRUE(fileExists(dir + "/bookc.bin"));
}

const char* const ownReply = "a7a6: 100%";
const char* const noBook = "Could not open book file.\n";

TEST(InstalledEngine, FindsItsBook) {
    const std::string& prefix = installedPrefix();
    std::string bundled = bundledReply();
    ASSERT_NE(bundled, "");
    ScratchDir own;
    writeOwnBook(own.path);

    enum Home { unset, ownBook, emptyDir, emptyValue };
    struct Case {
        const char* label;
        Home home;
        std::vector<const char*> workFiles;   // copied from the own book
        std::string reply;                    // the book line, "" for no book move
        std::string err;
    };
    const std::vector<Case> cases = {
        {"an empty working directory: the installed book", unset, {}, bundled, ""},
        {"ORVEKHOME wins over the installed book", ownBook, {}, ownReply, ""},
        {"ORVEKHOME without a book: no book at all", emptyDir, {}, "", noBook},
        {"ORVEKHOME set but empty: the working directory", emptyValue, {}, "", noBook},
        {"ORVEKHOME wins over the working directory", ownBook, {"bookc.bin"}, ownReply, ""},
        {"a book in the working directory wins", unset, {"book.bin", "bookc.bin"}, ownReply, ""},
        {"book.bin alone in the working directory", unset, {"book.bin"}, ownReply, ""},
        // Keys and book come from one directory: a key file alone keeps the
        // installed book out, as it was not built with those keys.
        {"bookc.bin alone in the working directory", unset, {"bookc.bin"}, "", noBook},
    };
    for (const EngineProgram& engine : installedEngines(prefix)) {
        for (const Case& c : cases) {
            SCOPED_TRACE(engine.name + ": " + c.label);
            ScratchDir work, empty;
            for (const char* name : c.workFiles) writeFile(work.file(name), readFile(own.file(name)));
            std::vector<std::pair<std::string, std::string>> env;
            if (c.home == ownBook) env.push_back({"ORVEKHOME", own.path});
            if (c.home == emptyDir) env.push_back({"ORVEKHOME", empty.path});
            if (c.home == emptyValue) env.push_back({"ORVEKHOME", ""});
            ProgramResult r = reply(engine, work.path, env);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(bookLine(r.out), c.reply) << r.out;
            EXPECT_EQ(r.err, c.err);
        }
    }
}

// The installed book is found from the program's own place, so a prefix
// that is moved elsewhere keeps working, and so does the link `orvek`.
TEST(InstalledEngine, MovedPrefixAndEverydayName) {
    std::string bundled = bundledReply();
    ScratchDir dir;
    ASSERT_EQ(installInto(dir.file("first")), "");
    ASSERT_EQ(rename(dir.file("first").c_str(), dir.file("moved").c_str()), 0);
    std::vector<EngineProgram> engines = installedEngines(dir.file("moved"));
    engines.push_back({"orvek", dir.file("moved/" ORVEK_INSTALL_BINDIR "/orvek")});
    for (const EngineProgram& engine : engines) {
        SCOPED_TRACE(engine.name);
        ScratchDir work;
        ProgramResult r = reply(engine, work.path);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(bookLine(r.out), bundled) << r.out;
    }
    // The build tree's programs were not installed: they have no data
    // directory and read the working directory only.
    for (const EngineProgram& engine : enginePrograms()) {
        ScratchDir work;
        ProgramResult r = reply(engine, work.path);
        EXPECT_EQ(r.err, noBook) << engine.name;
        EXPECT_EQ(bookLine(r.out), "");
    }
}

TEST(InstalledEngine, CreatebookWritesIntoTheWorkingDirectory) {
    const std::string& prefix = installedPrefix();
    for (const EngineProgram& engine : installedEngines(prefix)) {
        SCOPED_TRACE(engine.name);
        ScratchDir work;
        std::string installedBook = readFile(prefix + "/" ORVEK_INSTALL_DATADIR "/book.bin");
        writeFile(work.file("games.txt"), "[ e4 a6 ] [ e4 a6 ] [ e4 a6 ] [ e4 a6 ] [ e4 a6 ] [ e4 a6 ]\n");
        ProgramResult made = runSession(engine, work.path, "createbook games.txt\nquit\n", {"-h", "1", "-log", "off"});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        EXPECT_EQ(readFile(prefix + "/" ORVEK_INSTALL_DATADIR "/book.bin"), installedBook);
        // From then on that directory's book is the one played.
        EXPECT_EQ(bookLine(reply(engine, work.path).out), ownReply);
    }
}

TEST(InstalledEngine, ManualPagesAndLinks) {
    const std::string& prefix = installedPrefix();
    const std::string man = prefix + "/" ORVEK_INSTALL_MANDIR "/man6/";
    struct Link {
        std::string path, target;
    };
    std::vector<Link> links = {
        {prefix + "/" ORVEK_INSTALL_BINDIR "/orvek", "orvek64"},
        {man + "orvek.6.gz", "orvek64.6.gz"},
    };
    if (std::string(ORVEK32_PATH) != "") {
        links.push_back({man + "orvek32.6.gz", "orvek64.6.gz"});
        links.push_back({man + "orvek-tool32.6.gz", "orvek-tool.6.gz"});
    }
    for (const Link& link : links) {
        char target[256] = {};
        EXPECT_GT(readlink(link.path.c_str(), target, sizeof target - 1), 0) << link.path;
        EXPECT_EQ(target, link.target) << link.path;
    }
    for (const char* page : {"orvek64", "orvek-tool"}) {
        ProgramRun run;
        run.program = "/bin/sh";
        run.args = {"-c", std::string("gzip -dc '") + man + page + ".6.gz'"};
        ProgramResult r = runProgram(run);
        EXPECT_EQ(r.exitCode, 0) << page;
        EXPECT_EQ(r.out, readFile(std::string(ORVEK_SOURCE_DIR) + "/doc/man/" + page + ".6")) << page;
    }
}

}  // namespace
