// End to end: the real orvek64 and orvek32 against files that are broken,
// absurd or out of reach: odd book files, key files that cannot be read, a
// working directory where nothing can be written, huge position files and
// a book source of binary garbage. The engine says what is wrong where its
// rules say so and plays on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "board/makemove.h"
#include "board/position.h"
#include "book/book.h"
#include "support/engines.h"
#include "support/launcher.h"
#include "support/frontend_harness.h"
#include "support/runner.h"

namespace {

// An engine asked for White's first move; its input ends after "go", so the
// search stops at its first look at the input and answers at once.
const char* const firstMoveSession = "xboard\nnew\ngo\nquit\n";

// The rest of the first line of `out` that starts with `head`; "" when none does.
std::string lineAfter(const std::string& out, const std::string& head) {
    size_t at = out.find("\n" + head);
    if (at == std::string::npos) return "";
    at += 1 + head.size();
    return out.substr(at, out.find('\n', at) - at);
}

// The move of the "move ..." line, "" when there is none.
std::string playedMove(const std::string& out) { return lineAfter(out, "move "); }

// The candidates of a book move's summary line ("0 0 <time> 0 Book - ..."),
// "" when the move was searched.
std::string bookLine(const std::string& out) {
    const std::string head = " 0 Book - ";
    size_t at = out.find(head);
    if (at == std::string::npos) return "";
    at += head.size();
    return out.substr(at, out.find('\n', at) - at);
}

// A pseudo-random byte stream, the same at every run.
std::string noise(size_t size, uint32_t seed) {
    std::string bytes(size, 0);
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = (char)(seed >> 16);
    }
    return bytes;
}

// Book records are found by the key of the position after the move. Without
// a bookc.bin the engine generates its keys from a fixed seed: the test's
// own copy of the board, prepared the same way, computes the same keys.
BookPos afterWhiteMove(const char* move, uint16_t side, uint32_t count) {
    prepareFrontEnd();
    MoveEntry entry;
    EXPECT_TRUE(readSanMove(move, 1, White, &entry)) << move;
    makeMove(1, entry, White);
    BookPos record = {position.hashKey, side, 0, count};
    unmakeMove(entry, White);
    return record;
}

// Records of positions no game reaches, to give the binary search some work.
std::vector<BookPos> filler(int count) {
    std::vector<BookPos> records;
    uint64_t key = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < count; i++) {
        key = key * 6364136223846793005ull + 1442695040888963407ull;
        records.push_back({key | 1, White, 0, 6});
    }
    return records;
}

enum class Order { ascending, descending, asGiven };

std::string encode(std::vector<BookPos> records, Order order) {
    auto less = [](const BookPos& a, const BookPos& b) { return a.key < b.key; };
    if (order == Order::ascending) std::sort(records.begin(), records.end(), less);
    if (order == Order::descending) std::sort(records.rbegin(), records.rend(), less);
    std::string bytes;
    for (const BookPos& r : records) {
        unsigned char record[bookRecordSize];
        encodeBookPos(r, record);
        bytes.append((const char*)record, sizeof record);
    }
    return bytes;
}

std::vector<BookPos> with(std::vector<BookPos> records, std::vector<BookPos> more) {
    records.insert(records.end(), more.begin(), more.end());
    return records;
}

TEST(HostileFiles, OddBookFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* err;    // standard error of the whole session
        const char* book;   // the candidates of the book move; "" = none, the engine searches
    };
    const uint32_t huge = 0xFFFFFFFFu, firstNegative = 0x80000000u, largest = 0x7FFFFFFFu;
    const Case cases[] = {
        {"a partial record at the end is ignored",
         encode(with(filler(40), {afterWhiteMove("e2e4", White, 6)}), Order::ascending) + "\x01\x02\x03\x04\x05\x06\x07",
         "", "e2e4: 100%"},
        {"records out of key order are sorted",
         encode(with(filler(100), {afterWhiteMove("e2e4", White, 60), afterWhiteMove("d2d4", White, 30)}),
                Order::descending),
         "Book file not in key order: sorted in memory.\n", "e2e4: 66%, d2d4: 33%"},
        {"counts past the signed 32-bit range count nothing, the largest ones do not overflow",
         encode({afterWhiteMove("e2e4", White, huge), afterWhiteMove("d2d4", White, firstNegative),
                 afterWhiteMove("c2c4", White, largest), afterWhiteMove("g1f3", White, largest / 2)},
                Order::ascending),
         "", "c2c4: 66%, g1f3: 33%"},
        {"a count too small to make a percent is left out",
         encode({afterWhiteMove("e2e4", White, largest), afterWhiteMove("d2d4", White, 1)}, Order::ascending), "",
         "e2e4: 99%"},
        {"zero counts", encode({afterWhiteMove("e2e4", White, 0), afterWhiteMove("d2d4", White, 0)}, Order::ascending),
         "", ""},
        {"records of the other side",
         encode(with(filler(10), {afterWhiteMove("e2e4", Black, 60)}), Order::ascending), "", ""},
        {"a side that is no colour", encode({afterWhiteMove("e2e4", 7, 60)}, Order::ascending), "", ""},
        {"key 0 and a key repeated",
         encode({{0, White, 0, 50}, afterWhiteMove("e2e4", White, 10), afterWhiteMove("e2e4", White, 10),
                 afterWhiteMove("e2e4", White, 10)},
                Order::asGiven),
         "", "e2e4: 100%"},
        {"every bit set", std::string(64 * bookRecordSize, '\xFF'), "", ""},
        {"noise", noise(4000 * bookRecordSize, 7), "Book file not in key order: sorted in memory.\n", ""},
        {"shorter than one record", "\x01\x02\x03\x04\x05", "", ""},
        {"empty", "", "", ""},
    };
    for (const EngineProgram& engine : enginePrograms()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(engine.name + ": " + c.name);
            ScratchDir dir;
            writeFile(dir.file("book.bin"), c.bytes);
            ProgramResult r = runSession(engine, dir.path, firstMoveSession);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(bookLine(r.out), c.book) << r.out;
            std::string move = playedMove(r.out);
            if (*c.book) EXPECT_EQ(move, std::string(c.book).substr(0, 4));
            else EXPECT_NE(move, "") << r.out;
        }
    }
}

TEST(HostileFiles, KeyFileThatCannotBeRead) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        // A name that leads nowhere cannot be opened: the keys are generated.
        ASSERT_EQ(symlink("bookc.bin", dir.file("bookc.bin").c_str()), 0);
        ProgramResult loop = runSession(engine, dir.path, firstMoveSession);
        EXPECT_EQ(loop.exitCode, 0);
        EXPECT_NE(playedMove(loop.out), "") << loop.out;
        remove(dir.file("bookc.bin").c_str());

        // A directory opens but yields no key: like a short key file, the
        // program stops at once, saying why, rather than run with keys no
        // book was made with.
        ASSERT_EQ(mkdir(dir.file("bookc.bin").c_str(), 0700), 0);
        ProgramResult directory = runSession(engine, dir.path, firstMoveSession);
        EXPECT_EQ(directory.termSignal, 0);
        EXPECT_EQ(directory.exitCode, 1);
        EXPECT_EQ(directory.out, "");
        EXPECT_NE(directory.err.find("Key file bookc.bin is shorter than 6144 bytes or unreadable."),
                  std::string::npos) << directory.err;
    }
}

// The regular files in a directory, sorted.
std::vector<std::string> filesIn(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            struct stat info;
            if (stat((path + "/" + e->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(e->d_name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A whole game's worth of work: a search, a user move, a second search, a
// book built from a file of games.
const char* const busySession = "xboard\nnew\ngo\ncreatebook games.txt\nnew\ne2e4\nquit\n";
const std::string sixGames = "[ e4 e5 ] [ e4 e5 ] [ e4 e5 ] [ e4 e5 ] [ e4 e5 ] [ e4 e5 ]\n";

TEST(HostileFiles, LogThatCannotBeOpened) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        // Directories are not counted as logs, so the log chosen is game.001,
        // and that name cannot be opened as a file: every line is dropped.
        ASSERT_EQ(mkdir(dir.file("game.001").c_str(), 0700), 0);
        writeFile(dir.file("games.txt"), sixGames);
        ProgramResult r = runSession(engine, dir.path, busySession);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "Could not open book file.\n");
        EXPECT_NE(playedMove(r.out), "") << r.out;
        EXPECT_EQ(countOccurrences(r.out, "\nmove "), 2) << r.out;
        EXPECT_EQ(filesIn(dir.path), (std::vector<std::string>{"book.bin", "bookc.bin", "games.txt"}));
        EXPECT_EQ(filesIn(dir.file("game.001")), std::vector<std::string>{});
    }
}

// Runs the engine with its working directory mounted read-only in a mount
// namespace of its own. Exit status 77 when that cannot be arranged here.
ProgramResult runInReadOnlyDirectory(const std::string& program, const std::string& dir, const std::string& input) {
    ProgramRun run;
    run.wrapper = {"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                   "mount --bind \"$0\" \"$0\" 2>/dev/null && mount -o remount,ro,bind \"$0\" \"$0\" 2>/dev/null "
                   "&& cd \"$0\" || exit 77; exec \"$@\"",
                   dir};
    run.program = program;
    run.args = {"-h", "1"};
    run.input = input;
    return runProgram(run);
}

TEST(HostileFiles, ReadOnlyWorkingDirectory) {
    {
        ScratchDir probe;
        if (!fileExists("/usr/bin/unshare") || runInReadOnlyDirectory("/bin/true", probe.path, "").exitCode != 0)
            GTEST_SKIP() << "no read-only bind mount here (unshare -m needs privileges); "
                            "LogThatCannotBeOpened covers the logs";
    }
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        writeFile(dir.file("games.txt"), sixGames);
        ProgramResult r = runInReadOnlyDirectory(engine.path, dir.path, busySession);
        EXPECT_EQ(r.exitCode, 0);
        // No log, no key file, no book: only the book is worth a word.
        EXPECT_EQ(r.err, "Could not open book file.\nCould not create book file.\n");
        EXPECT_NE(r.out.find("Allocating memory...\n......\n"), std::string::npos) << r.out;
        EXPECT_EQ(countOccurrences(r.out, "\nmove "), 2) << r.out;
        EXPECT_EQ(filesIn(dir.path), std::vector<std::string>{"games.txt"});
    }
}

// A working directory that can be written but not listed: the numbers in use
// are unknown, so the engine must take names that do not exist yet and never
// append to an earlier game's log.
TEST(HostileFiles, WorkingDirectoryThatCannotBeListed) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        if (getuid() == 0 && !runnableByNobody(engine.path)) {
            GTEST_SKIP() << engine.path << " cannot be run by user nobody (a private build directory)";
        }
        ScratchDir dir;
        writeFile(dir.file("game.001"), "old one\n");
        writeFile(dir.file("game.002"), "old two\n");
        // Write and search permission only; as root, the engine runs as
        // nobody, for whom that holds.
        if (getuid() == 0) {
            ASSERT_EQ(chown(dir.path.c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(chmod(dir.path.c_str(), 0333), 0);
        ProgramRun run = engineRun(engine, dir.path);
        run.unprivileged = true;
        run.input = "xboard\ngo\nquit\n";
        ProgramResult r = runProgram(run);
        ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(countOccurrences(r.out, "\nmove "), 1) << r.out;
        EXPECT_EQ(readFile(dir.file("game.001")), "old one\n");
        EXPECT_EQ(readFile(dir.file("game.002")), "old two\n");
        EXPECT_EQ(readFile(dir.file("game.003")).rfind("entree: xboard\n", 0), 0u);
        std::string second = readFile(dir.file("game.004"));
        EXPECT_EQ(second.rfind("Demarrage.\n", 0), 0u) << second;
        EXPECT_NE(second.find("entree: quit\n"), std::string::npos);
        EXPECT_FALSE(fileExists(dir.file("game.005")));
    }
}

TEST(HostileFiles, PositionFilesWithHugeLines) {
    const std::string kings = "8/8/8/4k3/8/8/8/4K3";
    struct Case {
        std::string content;
        bool loads;
    };
    const Case cases[] = {
        {kings + std::string(10000, '-') + " w\n", true},      // characters the reader skips
        {kings + " w" + noise(10000, 3), true},                // nothing after the side is read
        {std::string(10000, '1') + " w\n", false},             // squares past h1, no king
        {std::string(10000, 'K') + " w\n", false},             // kings everywhere
        {std::string(10000, '/') + "\n", false},               // no side to move
        {std::string(10000, '8'), false},                      // no space, no side
        {"4k3/8/8/8/8/8/4P3/4K3" + std::string(10000, '/') + " b\n", true},
        {noise(10000, 11), false},
    };
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        std::string input, expected;
        for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
            std::string name = "pos" + std::to_string(i) + ".fen";
            writeFile(dir.file(name), cases[i].content);
            input += "loadpos " + name + "\n";
            expected += cases[i].loads ? "Chargement ok.\n" : "Chargement pas reussi.\n";
        }
        // The last good load stands, with Black to move: the engine answers.
        input += "xboard\ngo\nquit\n";
        ProgramResult r = runSession(engine, dir.path, input);
        std::string results;
        for (size_t at = r.out.find("Chargement "); at != std::string::npos; at = r.out.find("Chargement ", at + 1))
            results += r.out.substr(at, r.out.find('\n', at) + 1 - at);
        EXPECT_EQ(results, expected);
        EXPECT_EQ(r.exitCode, 0);
        const std::vector<std::string> kingMoves = {"e8d8", "e8d7", "e8e7", "e8f7", "e8f8"};
        EXPECT_NE(std::find(kingMoves.begin(), kingMoves.end(), playedMove(r.out)), kingMoves.end()) << r.out;
    }
}

// Checks what createbook told about a source it could not read as games:
// one refusal per line of standard error, line numbers in file order and
// inside the file.
void expectRefusals(const std::string& err, const std::string& source) {
    std::string rest = err.substr(std::string("Could not open book file.\n").size());
    ASSERT_EQ(err.substr(0, err.size() - rest.size()), "Could not open book file.\n");
    int lines = 1 + countOccurrences(source, "\n"), previous = 0, refusals = 0;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        ASSERT_NE(end, std::string::npos) << rest;
        std::string refusal = rest.substr(0, end);
        rest.erase(0, end + 1);
        int line = 0, used = 0;
        ASSERT_EQ(sscanf(refusal.c_str(), "Line: %d, Illegal move: %n", &line, &used), 1) << refusal;
        ASSERT_GT(used, 0) << refusal;
        EXPECT_GE(line, previous);
        EXPECT_LE(line, lines);
        previous = line;
        refusals++;
    }
    EXPECT_GT(refusals, 0);
}

TEST(HostileFiles, BookSourceOfBinaryGarbage) {
    const std::string garbage = noise(20000, 5);
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        // Garbage alone: nothing is counted six times, the book is empty.
        writeFile(dir.file("garbage.bin"), garbage);
        ProgramResult r = runSession(engine, dir.path, "createbook garbage.bin\nnew\nxboard\ngo\nquit\n");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.out.find("Allocating memory...\n"), std::string::npos);
        expectRefusals(r.err, garbage);
        EXPECT_EQ(readFile(dir.file("book.bin")), "");
        EXPECT_EQ(readFile(dir.file("bookc.bin")).size(), 6144u);
        EXPECT_NE(playedMove(r.out), "") << r.out;

        // Good games before the garbage still make their book, which the
        // engine plays from at once.
        std::string source = sixGames + "[ " + garbage;
        writeFile(dir.file("mixed.bin"), source);
        remove(dir.file("book.bin").c_str());
        r = runSession(engine, dir.path, "createbook mixed.bin\nnew\nxboard\ngo\nquit\n");
        EXPECT_EQ(r.exitCode, 0);
        expectRefusals(r.err, source);
        EXPECT_EQ(readFile(dir.file("book.bin")).size(), 2u * bookRecordSize);
        EXPECT_EQ(bookLine(r.out), "e2e4: 100%") << r.out;
    }
}

}  // namespace
