// Polyglot books in the real programs: BookFile and BookBestMove in UCI,
// files that are refused while the engine plays on, and "-book FILE" for
// the console and xboard modes.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/engines.h"
#include "support/runner.h"

namespace {

// Only DebiansGnuChessBookInUci reads this installed file, and it skips itself where the file is
// absent. The other tests write their own small books, so their expected counts and percentages
// are exact.
const char* const gnuchessBook = "/usr/share/games/gnuchess/book.bin";

// The lowest `bytes` bytes of value, most significant first. The cast to char keeps the low eight
// bits of each shift, so bigEndian(3, 2) gives the bytes 00 03.
std::string bigEndian(uint64_t value, int bytes) {
    std::string text;
    for (int i = bytes - 1; i >= 0; i--) text += (char)(value >> (8 * i));
    return text;
}

// A move word from squares such as "e2", "e4".
uint16_t moveWord(const char* from, const char* to) {
    // Three bits each, from the lowest: target file, target rank, origin file, origin rank. For e2
    // to e4 that is 4 | 3 << 3 | 4 << 6 | 1 << 9 = 796, or 0x31c. The bits above these twelve stay
    // zero, so promotions cannot be written with it.
    return (uint16_t)((to[0] - 'a') | (to[1] - '1') << 3 | (from[0] - 'a') << 6 | (from[1] - '1') << 9);
}

// One book record of 16 bytes: key 8, move 2, weight 2, and four zero bytes. The sizes the tests
// expect rest on this length.
std::string entry(uint64_t key, const char* from, const char* to, uint16_t weight) {
    return bigEndian(key, 8) + bigEndian(moveWord(from, to), 2) + bigEndian(weight, 2) + bigEndian(0, 4);
}

// The start position and the one after 1. e4, by the keys the format's
// description gives for them.
const uint64_t startKey = 0x463b96181691fc9cULL;
// Larger than startKey, so a book in ascending order has the entries of the start position first.
const uint64_t afterE4Key = 0x823c9b50fd114196ULL;

// Three books written afresh for each test that declares one of these: one that loads and two that
// the engine must refuse, each for a different reason.
struct BookFiles {
    ScratchDir dir;
    std::string good, truncated, unsorted;
    BookFiles() {
        good = dir.file("small.bin");
        // The weights 3 and 1 share the start position, which makes e2e4 75% and d2d4 25%. The
        // reply c7c5 is alone under its key, so tests that need a certain book move ask for the
        // position after e2e4.
        std::string book = entry(startKey, "e2", "e4", 3) + entry(startKey, "d2", "d4", 1) +
                           entry(afterE4Key, "c7", "c5", 5);
        writeFile(good, book);
        truncated = dir.file("truncated.bin");
        // The whole book has 3 * 16 = 48 bytes. Cutting it at 40 leaves two entries and half of
        // the third, a size that is no multiple of 16.
        writeFile(truncated, book.substr(0, 40));
        unsorted = dir.file("unsorted.bin");
        // Both entries are well formed and the size is right, so the order of the keys is the only
        // ground for refusal.
        writeFile(unsorted, entry(afterE4Key, "c7", "c5", 5) + entry(startKey, "e2", "e4", 3));
    }
};

// One UCI conversation with a running engine. The constructor returns after the handshake,
// answer() sends lines and collects the reply, and the test itself sends "quit" and checks the
// exit code through `program`.
struct Session {
    Session(const EngineProgram& engine, const std::string& dir, std::vector<std::string> args = {"-h", "1"})
        : program(makeRun(engine, dir, std::move(args))) {
        program.send("uci\n");
        // An ASSERT cannot stand in a constructor, because it returns from the function. A missing
        // "uciok" is therefore recorded as a failure and the test goes on.
        EXPECT_NE(program.waitForOutput("uciok\n"), std::string::npos) << program.output();
    }
    // Static because it runs in the initialiser list, before `program` exists. The given arguments
    // replace whatever engineRun put in the run.
    static ProgramRun makeRun(const EngineProgram& engine, const std::string& dir, std::vector<std::string> args) {
        ProgramRun run = engineRun(engine, dir);
        run.args = std::move(args);
        return run;
    }
    // The output of the lines up to the line that starts with `until`.
    std::string answer(const std::string& lines, const std::string& until = "readyok") {
        // Taken before the lines are sent, so that a "readyok" or "bestmove" from an earlier
        // answer cannot end this wait.
        size_t from = program.output().size();
        program.send(lines);
        size_t at = program.waitForOutput(until, from, 60000);
        // Without the awaited text the caller gets what did arrive, and its own check then fails
        // with that output at hand.
        if (at == std::string::npos) return program.output().substr(from);
        // The awaited text may be only the start of its line, as "bestmove" is before its move.
        // Waiting for the newline keeps the rest of the line from being cut off.
        size_t end = program.waitForOutput("\n", at);
        return program.output().substr(from, end + 1 - from);
    }
    InteractiveProgram program;
};

// Its absence from an answer is how the tests tell a searched move from a book move.
const char* const bookLine = "info string book move ";

TEST(PolyglotE2E, UciPlaysTheBookByWeightOrTheHeaviest) {
    BookFiles files;
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        Session uci(engine, dir.path);
        // Compared as one string, so the two options must be announced next to each other and in
        // this order.
        EXPECT_NE(uci.program.output().find("option name BookFile type string default <empty>\n"
                                            "option name BookBestMove type check default false\n"),
                  std::string::npos);
        EXPECT_EQ(uci.answer("setoption name BookFile value " + files.good + "\nisready\n"),
                  "info string BookFile: " + files.good + ", 3 entries\nreadyok\n");
        std::string out = uci.answer("position startpos\ngo wtime 10000 btime 10000\n", "bestmove");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, std::regex("book move (e2e4 \\(75%\\)|d2d4 \\(25%\\)) among e2e4 75%, "
                                                         "d2d4 25%\nbestmove (e2e4|d2d4)\n")))
            << out;
        // One entry has this key, so its share is 5 of 5 and the expected text can be exact.
        out = uci.answer("position startpos moves e2e4\ngo movetime 1000\n", "bestmove");
        EXPECT_NE(out.find("book move c7c5 (100%) among c7c5 100%\nbestmove c7c5\n"), std::string::npos) << out;
        uci.answer("setoption name BookBestMove value true\nisready\n");
        // By weight e2e4 already comes up three times in four, so one such move would show little.
        // Six independent draws by weight would all give it with a chance of about 0.75^6, or 18%.
        for (int i = 0; i < 6; i++) {
            out = uci.answer("position startpos\ngo wtime 10000 btime 10000\n", "bestmove");
            EXPECT_NE(out.find("bestmove e2e4\n"), std::string::npos) << out;
        }
        // Analysis never plays from a book.
        out = uci.answer("go depth 2\n", "bestmove");
        EXPECT_EQ(out.find(bookLine), std::string::npos) << out;
        uci.program.send("quit\n");
        EXPECT_EQ(uci.program.finish().exitCode, 0);
    }
}

// The steps share one engine process, and each message names the book left in place by the steps
// before it, so their order matters.
TEST(PolyglotE2E, RefusedFilesLeaveTheBookAndTheEnginePlaysOn) {
    BookFiles files;
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        Session uci(engine, dir.path);
        EXPECT_EQ(uci.answer("setoption name BookFile value " + files.truncated + "\nisready\n"),
                  "info string BookFile refused: " + files.truncated +
                      " is no Polyglot book: its size, 40 bytes, is not a multiple of 16; the book stays the own "
                      "book\nreadyok\n");
        // Without book.bin here the engine searches.
        std::string out = uci.answer("position startpos\ngo depth 3\n", "bestmove");
        EXPECT_EQ(out.find(bookLine), std::string::npos) << out;
        // Loads a good book first, so that the next refusals have a Polyglot book to keep instead
        // of the own book.
        uci.answer("setoption name BookFile value " + files.good + "\nisready\n");
        // Entry 2 is the one reported because its key, startKey, is smaller than the key before
        // it.
        EXPECT_EQ(uci.answer("setoption name BookFile value " + files.unsorted + "\nisready\n"),
                  "info string BookFile refused: " + files.unsorted +
                      " is no Polyglot book: its keys are not in ascending order (entry 2 of 2); the book stays "
                      "the Polyglot book " + files.good + "\nreadyok\n");
        EXPECT_NE(uci.answer("setoption name BookFile value " + dir.file("none.bin") + "\nisready\n")
                      .find("info string BookFile refused: cannot open " + dir.file("none.bin") +
                            " (No such file or directory); the book stays the Polyglot book"),
                  std::string::npos);
        // The reply c7c5 comes from the good book, which shows that it is still in use after both
        // refusals and not merely named in the messages.
        out = uci.answer("position startpos moves e2e4\ngo wtime 10000 btime 10000\n", "bestmove");
        EXPECT_NE(out.find("bestmove c7c5\n"), std::string::npos) << out;
        EXPECT_EQ(uci.answer("setoption name BookFile value <empty>\nisready\n"),
                  "info string BookFile: the own book\nreadyok\n");
        EXPECT_EQ(uci.answer("setoption name BookBestMove value maybe\nisready\n"),
                  "info string BookBestMove must be true or false, not 'maybe'\nreadyok\n");
        // With the good book still loaded this position would give c7c5 and a book line, so the
        // missing line shows that "<empty>" really dropped it.
        out = uci.answer("position startpos moves e2e4\ngo wtime 10000 btime 10000\n", "bestmove");
        EXPECT_EQ(out.find(bookLine), std::string::npos) << out;
        uci.program.send("quit\n");
        EXPECT_EQ(uci.program.finish().exitCode, 0);
    }
}

TEST(PolyglotE2E, DebiansGnuChessBookInUci) {
    if (!fileExists(gnuchessBook)) GTEST_SKIP() << "needs " << gnuchessBook << " (Debian package gnuchess-book)";
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        Session uci(engine, dir.path);
        std::string out = uci.answer(std::string("setoption name BookFile value ") + gnuchessBook + "\nisready\n");
        // The number of entries belongs to the installed file, so only the form of the line is
        // checked.
        EXPECT_TRUE(std::regex_search(out, std::regex("info string BookFile: .*, \\d+ entries\n"))) << out;
        out = uci.answer("position startpos moves e2e4 e7e5 g1f3\ngo wtime 10000 btime 10000\n", "bestmove");
        EXPECT_TRUE(std::regex_search(out, std::regex("info string book move (b8c6|g8f6|d7d6) \\(\\d+%\\) among")))
            << out;
        uci.program.send("quit\n");
        EXPECT_EQ(uci.program.finish().exitCode, 0);
    }
}

// Here each run is a whole session with its input given at once, and the book comes from the
// command line instead of a UCI option.
TEST(PolyglotE2E, BookArgumentForTheConsoleAndXboard) {
    BookFiles files;
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        ProgramResult r = runSession(engine, dir.path, "e2e4\nquit\n", {"-h", "1", "-book", files.good});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.out.find("\nMy move c7c5\n"), std::string::npos) << r.out;
        // Standard error is compared whole: the scratch directory holds no own book, which gives
        // the first line, and the Polyglot book is reported after it.
        EXPECT_EQ(r.err, "Could not open book file.\nPolyglot book " + files.good + ": 3 entries.\n");
        // The banner and table lines are those of a run without the book.
        EXPECT_EQ(r.out.rfind(engineBanner, 0), 0u);
        // The arguments are swapped against the run above, so "-book" has to work both before and
        // after another option.
        r = runSession(engine, dir.path, "xboard\nnew\ne2e4\nquit\n", {"-book", files.good, "-h", "1"});
        EXPECT_NE(r.out.find("\nmove c7c5\n"), std::string::npos) << r.out;
        // A refused file: said on standard error, the game goes on.
        r = runSession(engine, dir.path, "xboard\nnew\ne2e4\nquit\n", {"-h", "1", "-book", files.truncated});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.err.find("Polyglot book refused: " + files.truncated +
                             " is no Polyglot book: its size, 40 bytes, is not a multiple of 16; the own book is "
                             "played.\n"),
                  std::string::npos)
            << r.err;
        // Without a usable book the reply comes from the search, so any move in coordinate form
        // will do.
        EXPECT_TRUE(std::regex_search(r.out, std::regex("\nmove [a-h][1-8][a-h][1-8]\n"))) << r.out;
        // "-book" is the last argument and has no file after it. The engine must say so and still
        // end normally.
        r = runSession(engine, dir.path, "quit\n", {"-h", "1", "-book"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.err.find("Option -book needs a Polyglot book file; the own book is played.\n"), std::string::npos);
    }
}

}  // namespace
