// End to end: the eval command of the developer tool, both word sizes, run in
// a scratch directory.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/engines.h"
#include "support/runner.h"

namespace {

// Starts the eval command as a separate program with the fixture's scratch directory as its
// working directory, and judges it only by its exit code, the text it prints and the files it
// leaves. Output goes from run() either to lastLine(), for the closing total, or to
// parseBreakdown(), which makes a map of names to numbers that the tests add up and compare. Most
// tests repeat their checks for each program in tools(). The tests share no state, as the
// framework builds a new fixture, and so a new scratch directory, for each one.
struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

class EvalToolTest : public ::testing::Test {
protected:
    static std::vector<std::string> tools() { return toolPrograms(); }

    // Runs the tool in the scratch directory; its outputs come through pipes,
    // so that the test can also check that the tool writes no files.
    Outcome run(const std::string& tool, const std::vector<std::string>& args) {
        ProgramRun r;
        r.program = tool;
        r.args = args;
        r.workDir = scratch;
        ProgramResult result = runProgram(r);
        return {result.exitCode, result.out, result.err};
    }

    // A directory that cannot be opened counts as not empty, so a failed look fails the test
    // instead of passing it. The entries "." and ".." are skipped because readdir lists them even
    // in an empty directory.
    bool scratchIsEmpty() {
        DIR* dir = opendir(scratch.c_str());
        if (!dir) return false;
        int entries = 0;
        while (dirent* e = readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++entries;
        closedir(dir);
        return entries == 0;
    }

    // Must stay declared before scratch, which is initialised from its path: members are
    // constructed in order of declaration.
    ScratchDir scratchDir;
    std::string scratch = scratchDir.path;
};

// "name value" lines; the name may hold spaces, the value is the last number.
std::map<std::string, long> parseBreakdown(const std::string& text) {
    std::map<std::string, long> terms;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name, word;
        long value = 0;
        // Words are joined into the name until one is a number as a whole: "pawn structure 48"
        // gives "pawn structure" and 48. What follows that number on the line is ignored.
        while (words >> word) {
            char* end = nullptr;
            long v = strtol(word.c_str(), &end, 10);
            // strtol must have used up the entire word, so "4x" stays part of the name, while "-5"
            // is a value.
            if (*end == '\0' && end != word.c_str()) {
                value = v;
                break;
            }
            name += (name.empty() ? "" : " ") + word;
        }
        // A line without a number is kept with value 0, a blank one under the empty name, so stray
        // lines show up in the size checks. A repeated name keeps its last value.
        terms[name] = value;
    }
    return terms;
}

// Trailing newlines go first, otherwise the text after the last newline would be empty: "a\ntotal
// 0\n" gives "total 0". Text of a single line is returned whole.
std::string lastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    size_t cut = t.rfind('\n');
    return cut == std::string::npos ? t : t.substr(cut + 1);
}

const char* const afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
const char* const kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

TEST_F(EvalToolTest, TotalsOfStartAndAfterE4) {
    for (const std::string& tool : tools()) {
        SCOPED_TRACE(tool);
        Outcome start = run(tool, {"eval"});
        EXPECT_EQ(start.exitCode, 0);
        EXPECT_EQ(start.err, "");
        EXPECT_EQ(lastLine(start.out), "total 0");

        // The FEN as one argument and spread over six.
        Outcome joined = run(tool, {"eval", afterE4});
        EXPECT_EQ(joined.exitCode, 0);
        EXPECT_EQ(lastLine(joined.out), "total 53");
        Outcome spread = run(tool, {"eval", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", "b",
                                    "KQkq", "e3", "0", "1"});
        EXPECT_EQ(spread.out, joined.out);

        std::map<std::string, long> terms = parseBreakdown(joined.out);
        // The two terms make up the whole total, 48 + 5 = 53. A missing term would read as 0 and
        // fail here.
        EXPECT_EQ(terms["pawn structure"], 48);
        EXPECT_EQ(terms["pieces"], 5);
        EXPECT_TRUE(scratchIsEmpty());
    }
}

TEST_F(EvalToolTest, BreakdownAddsUpToTotal) {
    const char* const fens[] = {
        kiwipete,
        "rnbqkbnr/pppppppp/8/8/8/8/5PPP/6K1 w kq - 0 1",
        "r1bq1rk1/pp3ppp/2n1pn2/3p4/1bPP4/2N1PN2/PP3PPP/R1BQKB1R w KQ - 0 7",
    };
    for (const std::string& tool : tools()) {
        for (const char* fen : fens) {
            SCOPED_TRACE(tool + " " + fen);
            Outcome o = run(tool, {"eval", fen});
            ASSERT_EQ(o.exitCode, 0);
            std::map<std::string, long> t = parseBreakdown(o.out);
            // Five terms and the total. The size has to be checked before the lookups below,
            // because operator[] adds an entry of 0 for a name it does not find.
            ASSERT_EQ(t.size(), 6u) << o.out;
            EXPECT_EQ(t["material"] + t["white king"] - t["black king"] + t["pawn structure"] +
                          t["pieces"],
                      t["total"]);
            // The full search's network has no terms: its score alone.
            Outcome net = run(tool, {"eval", fen, "-search", "full"});
            ASSERT_EQ(net.exitCode, 0);
            std::map<std::string, long> n = parseBreakdown(net.out);
            ASSERT_EQ(n.size(), 2u) << net.out;
            EXPECT_EQ(n["network"], n["total"]);
            // The full search's evaluation with a set: its own terms on a line of their own.
            Outcome full = run(tool, {"eval", fen, "-search", "full", "-weights", "tuned"});
            ASSERT_EQ(full.exitCode, 0);
            std::map<std::string, long> f = parseBreakdown(full.out);
            ASSERT_EQ(f.size(), 7u) << full.out;
            // Without this check a missing or renamed term would read as 0 and could go unnoticed
            // in the sum.
            EXPECT_NE(f["full search terms"], 0) << full.out;
            EXPECT_EQ(f["material"] + f["white king"] - f["black king"] + f["pawn structure"] +
                          f["pieces"] + f["full search terms"],
                      f["total"]);
        }
    }
    // The castled king of the middle-game example: 4000 x 30 / 3100.
    Outcome o = run(ORVEK_TOOL_PATH, {"eval", fens[1]});
    // 120000 / 3100 is about 38.7; the expected value is cut off, not rounded up to 39.
    EXPECT_EQ(parseBreakdown(o.out)["white king"], 38);
}

TEST_F(EvalToolTest, RejectsBadInput) {
    const std::vector<std::vector<std::string>> cases = {
        {"eval", "rnbqkbnr/pppppppp/8/8 w"},
        {"eval", "--tree", "x"},
        {"eval", "--tree", "99"},
        {"eval", "--speed", "0"},
    };
    for (const std::string& tool : tools()) {
        for (const auto& args : cases) {
            SCOPED_TRACE(tool + " " + args[1]);
            Outcome o = run(tool, args);
            EXPECT_NE(o.exitCode, 0);
            // Nothing may reach standard output before the arguments are refused; the message
            // belongs on standard error.
            EXPECT_EQ(o.out, "");
            EXPECT_NE(o.err, "");
        }
    }
}

// Every position of a legal tree, evaluated in generation order: the counts
// are the perft sums, and both word sizes agree to the last bit.
TEST_F(EvalToolTest, TreeChecksumsAgreeBetweenWordSizes) {
    struct TreeCase {
        const char* fen;
        // For the starting position 1 + 20 + 400 + 8902 = 9323: the root counts too.
        const char* positions;   // 1 + perft(1) + perft(2) + perft(3)
    };
    const TreeCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "9323"},
        {kiwipete, "99950"},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "3018"},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", "9738"},
    };
    std::vector<std::string> tl = tools();
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.fen);
        // The first program's output is the reference for the others. With a single program the
        // loop below does nothing, and only the count is checked.
        Outcome first = run(tl[0], {"eval", "--tree", "3", c.fen});
        ASSERT_EQ(first.exitCode, 0) << first.err;
        EXPECT_EQ(parseBreakdown(first.out)["positions"], atol(c.positions));
        for (size_t i = 1; i < tl.size(); ++i) {
            Outcome other = run(tl[i], {"eval", "--tree", "3", c.fen});
            EXPECT_EQ(other.exitCode, 0);
            // The entire text is compared, so the tree output must hold nothing that varies
            // between runs or programs, such as a timing.
            EXPECT_EQ(other.out, first.out) << tl[i];
        }
    }
}

TEST_F(EvalToolTest, SpeedRunGivesTheSameChecksumOnBothWordSizes) {
    std::string checksum;
    for (const std::string& tool : tools()) {
        SCOPED_TRACE(tool);
        Outcome o = run(tool, {"eval", "--speed", "50"});
        ASSERT_EQ(o.exitCode, 0) << o.err;
        std::map<std::string, long> t = parseBreakdown(o.out);
        EXPECT_EQ(t["evaluations"], 50 * t["positions"]);
        // Only the presence of the rate is checked, as its value changes from run to run.
        EXPECT_EQ(t.count("evaluations per second"), 1u);
        // Only the checksum line is cut out for comparison, since the speed differs between
        // programs. If the word is absent, substr throws and the test fails.
        std::string line = o.out.substr(o.out.find("checksum"));
        line = line.substr(0, line.find('\n'));
        // The first program sets the value that later ones must match.
        if (checksum.empty()) checksum = line;
        EXPECT_EQ(line, checksum);
    }
}

}  // namespace
