// orvek-tool epd: a small suite with known answers run by the tool of both
// word sizes (and by another UCI engine when one is installed), its bad
// lines reported and skipped, its flags checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engines.h"
#include "support/runner.h"

namespace {

// Mates in one for either side, a promotion written without "=", a move to
// avoid, points given as c8 with c9 and as c0; blank and comment lines; and
// four bad lines (5, 9, 10, 11).
const char* const suite =
    "# known answers\n"
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id \"mate.white\";\n"
    "3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - bm Rd1#; id \"mate.black\";\n"
    "\n"
    "8/8/8/8 w - - bm e4; id \"short\";\n"
    "8/4P1k1/8/8/8/8/8/4K3 w - - bm e8Q; id \"promotion\";\n"
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - am g4; id \"avoid\";\n"
    "4k3/8/8/3q4/8/8/3R4/4K3 w - - bm Rxd5; c8 \"10 3\"; c9 \"d2d5 e1f2\"; id \"points.c9\";\n"
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Qd8; id \"illegal\";\n"
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8; id \"open;\n"
    "4k3/8/8/3q4/8/8/3R4/4K3 w - - bm Rxd5; c8 \"10\"; c9 \"d2d5 e1f2\";\n"
    "4k3/8/8/3q4/8/8/3R4/4K3 w - - bm Rxd5; c0 \"Rxd5=10, Kf2=3\"; id \"points.c0\";\n";

// Rewrites the suite in a directory shared by all calls and appends the flags after the file name.
// The directory is static, so it is made at the first call and lives until the test program ends.
ProgramResult runEpd(const std::string& tool, const std::vector<std::string>& args) {
    static ScratchDir dir;
    writeFile(dir.file("suite.epd"), suite);
    ProgramRun run;
    run.program = tool;
    run.args = {"epd", dir.file("suite.epd")};
    run.args.insert(run.args.end(), args.begin(), args.end());
    run.workDir = dir.path;
    run.timeoutMs = 120000;
    return runProgram(run);
}

// Pins neither the engine's name nor its limit, so that it serves for another engine too. A failed
// ASSERT returns from this function only, and the caller goes on with its own checks.
void expectKnownAnswers(const ProgramResult& r) {
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Moves are reported in one notation whatever the suite wrote: its e8Q comes back as e8=Q.
    const char* const found[] = {
        "mate.white             Rd8#     solved", "mate.black             Rd1#     solved",
        "promotion              e8=Q     solved", "points.c9              Rxd5     solved",
        "points.c0              Rxd5     solved", "points 10/10",
    };
    for (const char* line : found) EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // Here the suite names a move to avoid and none to find, so the test asks for the id in the
    // report and accepts any move but g4.
    EXPECT_NE(r.out.find("avoid"), std::string::npos);
    EXPECT_EQ(r.out.find("avoid                  g4"), std::string::npos) << r.out;
    // Of the twelve lines one is a comment, one is blank, four are bad and six are positions. The
    // two positions with points give 10 each, hence 20 of 20.
    EXPECT_NE(r.out.find("positions 6 (4 bad lines skipped)\nsolved 6 of 6\npoints 20 of 20\n"), std::string::npos)
        << r.out;
    // Each bad line by its number, and the progress after each position.
    const char* const reported[] = {
        "suite.epd:5: ", "suite.epd:9: bm Qd8 is no legal move here; line skipped",
        "suite.epd:10: a quoted operand is not closed; line skipped",
        "suite.epd:11: c8 gives 1 points for 2 moves in c9; line skipped", "epd: 6 positions, 6 of 6 solved",
    };
    // The numbering counts the comment and the blank line too, so the FEN with four ranks is
    // number 5. For that one just the number is checked, not the wording.
    for (const char* line : reported) EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
}

TEST(EpdE2E, KnownAnswersInBothWordSizes) {
    for (const std::string& tool : toolPrograms()) {
        SCOPED_TRACE(tool);
        ProgramResult r = runEpd(tool, {"--depth", "3"});
        expectKnownAnswers(r);
        EXPECT_NE(r.out.find("engine Orvek"), std::string::npos);
        EXPECT_NE(r.out.find("limit depth 3\n"), std::string::npos);
        // A median equal to the limit shows that the search was not cut short on the typical
        // position.
        EXPECT_NE(r.out.find("median depth 3\n"), std::string::npos) << r.out;
    }
}

// Mates for both sides (a promotion, sacrifices, quiet first moves, mates in
// three), as the full search finds them in both word sizes with 1, 2 and 4
// threads (stockfish agrees on each).
const char* const mates =
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - bm Qxf7#; id \"scholar\";\n"
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#; id \"back rank\";\n"
    "r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - bm Ra1#; id \"back rank, black\";\n"
    "k7/4P3/1K6/8/8/8/8/8 w - - bm e8=Q# e8=R#; id \"promotion\";\n"
    "r6k/6pp/7N/8/2Q5/8/6PP/6K1 w - - bm Qg8+; id \"smothered\";\n"
    "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - bm Nf6+; id \"knight sacrifice\";\n"
    "2r3k1/p4p2/3Rp2p/1p2P1pK/8/1P4P1/P3Q2P/1q6 b - - bm Qg6+; id \"king hunt\";\n"
    "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - bm Bc5+; id \"bishop sacrifice\";\n";

TEST(EpdE2E, TheFullSearchFindsTheMatesInBothWordSizesWithOneTwoAndFourThreads) {
    ScratchDir dir;
    writeFile(dir.file("mates.epd"), mates);
    for (const std::string& tool : toolPrograms()) {
        // With several threads the search order may change from run to run, so the test asks for
        // the solved count and not for scores or lines.
        for (const char* threads : {"1", "2", "4"}) {
            SCOPED_TRACE(tool + " with " + threads + " threads");
            ProgramRun run;
            run.program = tool;
            // A mate in three takes five plies, so depth 8 leaves room. The search flag is written
            // with a single dash, unlike the others here.
            run.args = {"epd", dir.file("mates.epd"), "--depth", "8", "--threads", threads, "-search", "full"};
            run.workDir = dir.path;
            run.timeoutMs = 120000;
            ProgramResult r = runProgram(run);
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_NE(r.out.find("solved 8 of 8\n"), std::string::npos) << r.out;
        }
    }
}

TEST(EpdE2E, TheSameSuiteOnAnotherUciEngine) {
    std::string stockfish = findProgram("stockfish");
    if (stockfish.empty()) GTEST_SKIP() << "needs stockfish (Debian package stockfish)";
    // One tool is enough here, as the moves come from the other engine and the tool just drives it
    // and judges the answers.
    ProgramResult r = runEpd(toolPrograms()[0], {"--ms", "100", "--engine", stockfish});
    expectKnownAnswers(r);
    // The name shows that the answers came from the engine given by the flag.
    EXPECT_NE(r.out.find("engine Stockfish"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("limit 100 ms per position\n"), std::string::npos);
}

TEST(EpdE2E, FlagsAndFilesThatCannotBeUsed) {
    // Exit code 2 goes with arguments that are refused, 1 with an engine that cannot be started or
    // does not answer. Three of the numbers sit just outside their range: 1025 over 1024, 257 over
    // 256 and 0 under 1.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--threads", "1025"}, 2, "--threads needs a whole number from 1 to 1024"},
        {{"--multipv", "257"}, 2, "--multipv 257: more than 256 lines are not available in this build"},
        {{"--ms", "100", "--depth", "3"}, 2, "give --ms or --depth, not both"},
        {{"--depth", "0"}, 2, "--depth needs a whole number from 1 to 59"},
        {{"--ms", "x"}, 2, "--ms needs a whole number"},
        {{"--bogus"}, 2, "unexpected argument '--bogus'"},
        {{"--engine", "/nonexistent/engine"}, 1, "cannot start /nonexistent/engine (No such file or directory)"},
        {{"--engine", "true"}, 1, "true does not answer \"uci\" with \"uciok\""},
    };
    std::string tool = toolPrograms()[0];
    // The standard program true starts and ends at once without a word, so its case covers an
    // engine that can be started but does not speak UCI.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        ProgramResult r = runEpd(tool, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // No report may have begun on standard output when the arguments are refused.
        EXPECT_EQ(r.out.find("positions"), std::string::npos);
    }
    ProgramRun missing;
    missing.program = tool;
    missing.args = {"epd", "/nonexistent/suite.epd"};
    ProgramResult r = runProgram(missing);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot open /nonexistent/suite.epd"), std::string::npos);
    // Several threads and several lines search every position too, line 1's
    // move being the one found.
    EXPECT_EQ(runEpd(tool, {"--depth", "2", "--threads", "1", "--multipv", "1"}).exitCode, 0);
    // Just the exit code and the presence of a report are checked, not which positions are solved
    // at this depth.
    ProgramResult threads = runEpd(tool, {"--depth", "4", "--threads", "3"});
    EXPECT_EQ(threads.exitCode, 0) << threads.err;
    EXPECT_NE(threads.out.find("positions"), std::string::npos) << threads.out;
    ProgramResult lines = runEpd(tool, {"--depth", "3", "--multipv", "3"});
    EXPECT_EQ(lines.exitCode, 0) << lines.err;
    EXPECT_NE(lines.out.find("positions"), std::string::npos) << lines.out;
}

}  // namespace
