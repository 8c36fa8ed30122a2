// End to end: the opening book with the real programs of both word sizes in
// scratch directories: "createbook", playing from the book it wrote, books
// that do not fit, the bundled book, and the pgn2book and bookinfo tools.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/engines.h"
#include "support/launcher.h"
#include "support/runner.h"

namespace {

std::vector<std::string> engines() {
    std::vector<std::string> e;
    for (const EngineProgram& engine : enginePrograms()) e.push_back(engine.path);
    return e;
}

std::vector<std::string> tools() { return toolPrograms(); }

std::string repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; i++) all += text;
    return all;
}

ProgramResult runEngine(const std::string& engine, const std::string& dir, const std::string& input,
                        const std::string& home = "") {
    ProgramRun run;
    run.program = engine;
    run.args = {"-h", "1"};
    run.input = input;
    run.workDir = dir;
    if (!home.empty()) run.env.push_back({"ORVEKHOME", home});
    return runProgram(run);
}

ProgramResult runTool(const std::string& tool, const std::vector<std::string>& args, const std::string& dir) {
    ProgramRun run;
    run.program = tool;
    run.args = args;
    run.workDir = dir;
    return runProgram(run);
}

// The move of the engine's "move ..." line, "" when there is none.
std::string playedMove(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("\nmove ([a-h][1-8][a-h][1-8][qrbn]?)\n")) ? m[1].str() : "";
}

// The text after "Book - " on the summary line of a book move.
std::string bookLine(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("\n0 0 [0-9]+ 0 Book - ([^\n]*)\n")) ? m[1].str() : "";
}

const std::string smallGames = repeat("[\n1. e4 e5 2. Nf3 Nc6 *\n", 6) + "[\n1. e4 c5\n";

// Builds a book from smallGames in dir with the given engine.
void createSmallBook(const std::string& engine, const ScratchDir& dir) {
    writeFile(dir.file("games.txt"), smallGames);
    ProgramResult r = runEngine(engine, dir.path, "createbook games.txt\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Allocating memory...\n......."), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "Could not open book file.\n");  // none yet at start-up
    ASSERT_EQ(readFile(dir.file("book.bin")).size(), 4u * 16);
    ASSERT_EQ(readFile(dir.file("bookc.bin")).size(), 6144u);
}

TEST(BookEndToEnd, CreatebookThenPlayFromTheNewBook) {
    std::string firstBook, firstKeys;
    for (const std::string& engine : engines()) {
        SCOPED_TRACE(engine);
        ScratchDir dir;
        createSmallBook(engine, dir);
        // Both word sizes write the same files.
        std::string book = readFile(dir.file("book.bin")), keys = readFile(dir.file("bookc.bin"));
        if (firstBook.empty()) firstBook = book, firstKeys = keys;
        EXPECT_EQ(book, firstBook);
        EXPECT_EQ(keys, firstKeys);

        // A new engine in that directory plays White's book move ...
        ProgramResult white = runEngine(engine, dir.path, "xboard\nnew\ngo\nquit\n");
        EXPECT_EQ(white.exitCode, 0);
        EXPECT_EQ(white.err, "");
        EXPECT_EQ(bookLine(white.out), "e2e4: 100%") << white.out;
        EXPECT_EQ(playedMove(white.out), "e2e4");
        // ... and Black's reply (c5 came once: not in the book).
        ProgramResult black = runEngine(engine, dir.path, "xboard\nnew\ne2e4\nquit\n");
        EXPECT_EQ(bookLine(black.out), "e7e5: 100%") << black.out;
        EXPECT_EQ(playedMove(black.out), "e7e5");
        // Out of the book the engine searches.
        ProgramResult out = runEngine(engine, dir.path, "xboard\nnew\nd2d4\nquit\n");
        EXPECT_EQ(bookLine(out.out), "");
        EXPECT_NE(playedMove(out.out), "");
    }
}

TEST(BookEndToEnd, BookBuiltWithOtherKeysIsIgnored) {
    for (const std::string& engine : engines()) {
        SCOPED_TRACE(engine);
        ScratchDir dir;
        createSmallBook(engine, dir);
        // Keys that are not the ones the book was built with.
        std::string keys(6144, 0);
        uint32_t state = 12345;
        for (char& c : keys) {
            state = state * 1103515245u + 12345u;
            c = (char)(state >> 16);
        }
        writeFile(dir.file("bookc.bin"), keys);
        ProgramResult r = runEngine(engine, dir.path, "xboard\nnew\ngo\nquit\n");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(bookLine(r.out), "") << r.out;
        EXPECT_NE(playedMove(r.out), "");
    }
}

TEST(BookEndToEnd, GeneratorStartsAfreshWithEveryRun) {
    ScratchDir dir;
    writeFile(dir.file("games.txt"), repeat("[ e4\n[ d4\n[ c4\n[ Nf3\n", 6));
    ASSERT_EQ(runEngine(ORVEK64_PATH, dir.path, "createbook games.txt\nquit\n").exitCode, 0);
    std::string first;
    for (const std::string& engine : engines())
        for (int run = 0; run < 2; run++) {
            // Three book moves in a row from the same book: the same moves every run.
            ProgramResult r = runEngine(engine, dir.path, "xboard\nnew\ngo\nnew\ngo\nnew\ngo\nquit\n");
            std::string moves;
            std::smatch m;
            std::string rest = r.out;
            while (std::regex_search(rest, m, std::regex("\nmove ([a-h1-8]{4})\n"))) {
                moves += m[1].str() + " ";
                rest = m.suffix();
            }
            EXPECT_EQ(countOccurrences(r.out, " 0 Book - "), 3) << r.out;
            if (first.empty()) first = moves;
            EXPECT_EQ(moves, first) << engine;
        }
    // Four moves of 25% each, in the order of the move list; the draws of a
    // run are 0%, 56% and 19%: the first, third and first candidate.
    EXPECT_EQ(first, "g1f3 d2d4 g1f3 ");
}

TEST(BookEndToEnd, MissingSourceAndBrokenBooks) {
    for (const std::string& engine : engines()) {
        SCOPED_TRACE(engine);
        ScratchDir dir;
        ProgramResult r = runEngine(engine, dir.path, "createbook nosuch.txt\nquit\n");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.err.find("Cannot open book source: nosuch.txt\n"), std::string::npos) << r.err;
        EXPECT_EQ(readFile(dir.file("bookc.bin")).size(), 6144u);
        EXPECT_FALSE(fileExists(dir.file("book.bin")));

        // A book with a partial record at its end, and one that cannot be read.
        writeFile(dir.file("book.bin"), std::string(16 * 3 + 5, '\x7F'));
        r = runEngine(engine, dir.path, "xboard\nnew\ngo\nquit\n");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(playedMove(r.out), "");
        remove(dir.file("book.bin").c_str());
        ASSERT_EQ(mkdir(dir.file("book.bin").c_str(), 0700), 0);
        r = runEngine(engine, dir.path, "xboard\nnew\ngo\nquit\n");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "Could not read book file.\n");
        EXPECT_NE(playedMove(r.out), "");
        rmdir(dir.file("book.bin").c_str());
    }
}

TEST(BookEndToEnd, BundledBookAnswersKingPawn) {
    const std::string home = ORVEK_BINARY_DIR;
    ASSERT_TRUE(fileExists(home + "/book.bin")) << "the bundled book is made by the default build target";
    EXPECT_EQ(readFile(home + "/bookc.bin").size(), 6144u);
    for (const std::string& engine : engines()) {
        SCOPED_TRACE(engine);
        ScratchDir dir;
        ProgramResult r = runEngine(engine, dir.path, "xboard\nnew\ne2e4\nquit\n", home);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        std::string book = bookLine(r.out);
        std::string move = playedMove(r.out);
        ASSERT_NE(book, "") << r.out;
        // The first draw of a run is 0%: the most frequent reply is played.
        EXPECT_EQ(book.substr(0, 4), move) << book;
        EXPECT_NE(book.find(", "), std::string::npos) << "several replies expected: " << book;
    }
    ProgramResult info = runTool(ORVEK_TOOL_PATH, {"bookinfo", home + "/book.bin"}, home);
    EXPECT_EQ(info.exitCode, 0) << info.out << info.err;
    EXPECT_NE(info.out.find("order: ascending unsigned keys, unique and nonzero: yes\n"), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("(beside the book)"), std::string::npos) << info.out;
}

// ---- pgn2book ----

const char* const firstPgn =
    "[Event \"Club \\\"open\\\"\"]\r\n"
    "[Date \"2001.02.03\"]\r\n"
    "[Round \"1\"]\r\n"
    "[White \"A\"]\r\n"
    "[Black \"B\"]\r\n"
    "[Result \"1-0\"]\r\n"
    "\r\n"
    "1.e4 e5 2. Nf3 {a comment (with a parenthesis} Nc6 ; the rest: 3.d4\r\n"
    "3.Bb5!? a6 (3...Nf6 4.0-0 (4.d3 {inner}) Nxe4) 4.Ba4 $1 Nf6 5.0-0 Be7\r\n"
    "6.Re1 b5 7.Bb3 d6 8.c3 0-0 9.h3 Nb8?! 10.d4 Nbd7 1-0\r\n"
    "\r\n"
    "[Event \"Second\"]\r\n"
    "[White \"C\"]\r\n"
    "[Black \"D\"]\r\n"
    "\r\n"
    "1. d4 Nf6 2. c4 e6 3. Nc3 Bb4 4. e3 O-O 5. Bd3 {note} 5... d5 6. Nf3 c5 7. O-O Nc6\r\n"
    "8. a3 Bxc3 9. bxc3 dxc4 10. Bxc4 Qc7 11. Bd3 e5 12. Qc2 Re8 13. Nxe5 Nxe5\r\n"
    "14. dxe5 Qxe5 $14\r\n"
    "[Event \"No result, a null move\"]\r\n"
    "\r\n"
    "1. c4 e5 2. -- Nf6 3. Nc3 *\r\n";

// The same first game again, as the other player's file has it.
const char* const secondPgn =
    "[Event \"Club \\\"open\\\"\"]\n[Date \"2001.02.03\"]\n[Round \"1\"]\n[White \"A\"]\n[Black \"B\"]\n"
    "[Site \"elsewhere\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O\n"
    "9. h3 Nb8 10. d4 Nbd7 1-0\n\n"
    "[Event \"Club \\\"open\\\"\"]\n[Date \"2001.02.03\"]\n[Round \"2\"]\n[White \"A\"]\n[Black \"B\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O\n"
    "9. h3 Nb8 10. d4 Nbd7 1/2-1/2\n";

const std::string firstGame =
    "[\ne4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O h3 Nb8 d4 Nbd7\n";
const std::string secondGame =
    "[\nd4 Nf6 c4 e6 Nc3 Bb4 e3 O-O Bd3 d5 Nf3 c5 O-O Nc6 a3 Bxc3 bxc3 dxc4 Bxc4 Qc7\n"
    "Bd3 e5 Qc2 Re8 Nxe5 Nxe5 dxe5 Qxe5\n";
const std::string thirdGame = "[\nc4 e5\n";

TEST(BookTools, Pgn2bookStripsEverythingButTheMoves) {
    for (const std::string& tool : tools()) {
        SCOPED_TRACE(tool);
        ScratchDir dir;
        writeFile(dir.file("first.pgn"), firstPgn);
        writeFile(dir.file("second.pgn"), secondPgn);
        ProgramResult r = runTool(tool, {"pgn2book", "first.pgn"}, dir.path);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, firstGame + secondGame + thirdGame);
        EXPECT_EQ(r.err, "pgn2book: 3 games read, 3 written, 0 duplicates dropped, 1 cut at an unreadable move\n");

        r = runTool(tool, {"pgn2book", "--plies", "4", "--dedupe", "first.pgn", "second.pgn"}, dir.path);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The game of round 1 appears in both files; round 2 is another game.
        EXPECT_EQ(r.out, "[\ne4 e5 Nf3 Nc6\n[\nd4 Nf6 c4 e6\n[\nc4 e5\n[\ne4 e5 Nf3 Nc6\n");
        EXPECT_EQ(r.err, "pgn2book: 5 games read, 4 written, 1 duplicates dropped, 1 cut at an unreadable move\n");

        r = runTool(tool, {"pgn2book", "--plies", "0", "first.pgn"}, dir.path);
        EXPECT_EQ(r.exitCode, 2);
        r = runTool(tool, {"pgn2book", "nosuch.pgn"}, dir.path);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "pgn2book: cannot read nosuch.pgn\n");
    }
}

// What pgn2book writes, createbook reads without a refused move.
TEST(BookTools, Pgn2bookOutputFeedsCreatebook) {
    ScratchDir dir;
    writeFile(dir.file("first.pgn"), repeat(firstPgn, 6));
    ProgramResult text = runTool(ORVEK_TOOL_PATH, {"pgn2book", "first.pgn"}, dir.path);
    writeFile(dir.file("games.txt"), text.out);
    ProgramResult r = runEngine(ORVEK64_PATH, dir.path, "createbook games.txt\nquit\n");
    EXPECT_EQ(r.err, "Could not open book file.\n");
    // 20 + 28 + 2 plies of six games each, every position distinct.
    EXPECT_EQ(readFile(dir.file("book.bin")).size(), 50u * 16);
}

TEST(BookTools, BookinfoChecksTheBookAndListsItsMoves) {
    for (const std::string& tool : tools()) {
        SCOPED_TRACE(tool);
        ScratchDir dir;
        createSmallBook(ORVEK64_PATH, dir);
        ProgramResult r = runTool(tool, {"bookinfo", dir.file("book.bin")}, dir.path);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const char* expected[] = {
            "records: 4\n",
            "order: ascending unsigned keys, unique and nonzero: yes\n",
            "sides: 2 White, 2 Black\n",
            "counts: min 6, max 7, total 25\n",  // e4 came seven times
            "book moves for White: 1\n",
            "  e2e4           7  100%\n",
        };
        for (const char* line : expected) EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
        EXPECT_NE(r.out.find("keys: " + dir.file("bookc.bin") + " (beside the book)\n"), std::string::npos)
            << r.out;

        r = runTool(tool, {"bookinfo", dir.file("book.bin"), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", "b",
                           "KQkq", "e3", "0", "1"},
                    dir.path);
        EXPECT_NE(r.out.find("book moves for Black: 1\n  e7e5           6  100%\n"), std::string::npos) << r.out;

        // Without the key file the keys are generated: the same ones here.
        remove(dir.file("bookc.bin").c_str());
        r = runTool(tool, {"bookinfo", dir.file("book.bin")}, dir.path);
        EXPECT_NE(r.out.find("keys: generated (no bookc.bin beside the book)\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("  e2e4           7  100%\n"), std::string::npos) << r.out;

        // Records out of order, a repeated key, a trailing partial record.
        std::string book = readFile(dir.file("book.bin"));
        writeFile(dir.file("bad.bin"), book.substr(16, 16) + book.substr(0, 16) + book.substr(32) + "xyz");
        r = runTool(tool, {"bookinfo", dir.file("bad.bin")}, dir.path);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.out.find("records: 4 (3 trailing bytes ignored)\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("no (record 1: key out of order)"), std::string::npos) << r.out;
        writeFile(dir.file("bad.bin"), book.substr(0, 16) + book.substr(0, 16));
        r = runTool(tool, {"bookinfo", dir.file("bad.bin")}, dir.path);
        EXPECT_NE(r.out.find("no (record 1: repeated key)"), std::string::npos) << r.out;

        r = runTool(tool, {"bookinfo", dir.file("nosuch.bin")}, dir.path);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "Could not open book file.\n");
    }
}

}  // namespace
