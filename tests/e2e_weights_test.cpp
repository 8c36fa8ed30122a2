// End to end: the weight sets in the real programs (the classic set gives
// the evaluation it always gave, on both word sizes; "-weights" and the UCI
// option choose the tuned set; the search profile brings its own set unless
// the user chose one), and the tuner on a small game file.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/engines.h"
#include "support/runner.h"
#include "support/uci_dialogue.h"

namespace {

// The path starts from the source tree because the tool runs with a scratch directory as its
// working directory, where a path relative to the tests would not lead to the games.
const std::string fixtureGames = std::string(ORVEK_SOURCE_DIR) + "/tests/fixtures/tune_games.pgn";

// Runs a tool in dir with a limit of five minutes (300000 ms) and hands back its exit code and
// both output streams. Relative names in args, such as "fitted.cpp", are resolved in dir, so the
// files a test makes stay in its scratch directory.
ProgramResult runTool(const std::string& tool, const std::vector<std::string>& args, const std::string& dir) {
    ProgramRun r;
    r.program = tool;
    r.args = args;
    r.workDir = dir;
    r.timeoutMs = 300000;
    return runProgram(r);
}

// The evaluation over every position of a legal tree three plies deep, as
// the classic weights gave it before they became a table.
TEST(Weights, ClassicSetGivesTheSameEvaluationOnBothWordSizes) {
    // The tree text is the tool's whole standard output, compared exactly, so an added line or a
    // changed layout fails as surely as a changed score. Every program in the loop is held to the
    // same strings, which is how the word sizes are compared.
    const struct {
        const char* fen;
        const char* tree;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "positions 9323\nsum 113279\nhash ee9c9cc6ffb2f8a2\n"},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
         "positions 99950\nsum 12124921\nhash b327e68e27604ec8\n"},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "positions 3018\nsum -120286\nhash 3f210518d7e7a67f\n"},
        {"r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
         "positions 73642\nsum 4993228\nhash 7f5d4516ac1347dd\n"},
        {"2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1",
         "positions 30521\nsum -1513727\nhash baf70b1dccea67e0\n"},
    };
    ScratchDir dir;
    for (const std::string& tool : toolPrograms()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(tool + " " + c.fen);
            ProgramResult plain = runTool(tool, {"eval", "--tree", "3", c.fen}, dir.path);
            EXPECT_EQ(plain.exitCode, 0) << plain.err;
            EXPECT_EQ(plain.out, c.tree);
            // Naming the classic set must print the same text as naming none, which pins classic
            // as the default of "eval". Here the option stands before the position; the tuned test
            // puts it after, so both orders are covered.
            ProgramResult named = runTool(tool, {"eval", "-weights", "classic", "--tree", "3", c.fen}, dir.path);
            EXPECT_EQ(named.out, c.tree);
        }
    }
}

// There is no recorded sum or hash for the tuned set, so a new fit needs no change here. The test
// asks that the output differ from the classic one, cover the same positions and be identical from
// one tool program to the next.
TEST(Weights, TunedSetChangesTheEvaluationAlikeOnBothWordSizes) {
    const char* fen = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9";
    ScratchDir dir;
    std::string first;
    for (const std::string& tool : toolPrograms()) {
        SCOPED_TRACE(tool);
        ProgramResult r = runTool(tool, {"eval", "--tree", "3", fen, "-weights", "tuned"}, dir.path);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // This is the classic result recorded for the same position in the test above; the two
        // strings must be changed together.
        EXPECT_NE(r.out, "positions 73642\nsum 4993228\nhash 7f5d4516ac1347dd\n");
        // The weights may change the sum and the hash but not the number of positions visited.
        // "positions 73642" is 15 characters, and the line break makes 16.
        EXPECT_EQ(r.out.substr(0, 16), "positions 73642\n");
        // The first program's output becomes the reference for those after it. The first
        // comparison is of that output with itself; the ones that follow compare programs.
        if (first.empty()) first = r.out;
        EXPECT_EQ(r.out, first);
    }
}

TEST(Weights, ToolRefusesAnUnknownSetOrSearch) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"eval", "-weights", "fitted"}, "-weights takes classic, tuned or net, not 'fitted'"},
        {{"bench", "1", "-weights"}, "-weights takes classic, tuned or net, not ''"},
        {{"search", "-weights", "Tuned", "1"}, "-weights takes classic, tuned or net, not 'Tuned'"},
        {{"eval", "-search", "fast"}, "-search takes classic or full, not 'fast'"},
        {{"bench", "1", "-search"}, "-search takes classic or full, not ''"},
        {{"search", "-search", "Full", "1"}, "-search takes classic or full, not 'Full'"},
        {{"epd", "missing.epd", "-search", "full", "-weights", "fitted"}, "-weights takes classic, tuned or net"},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        ProgramResult r = runTool(ORVEK_TOOL_PATH, c.args, dir.path);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Command lines with "-search" and "-weights", and the evaluation each
// brings: a weight set, or "net", the full search's network.
struct ArgumentsAndSet {
    std::vector<std::string> args;
    const char* set;
};
const std::vector<ArgumentsAndSet> searchArguments = {
        {{"-search", "full"}, "net"},
        {{"-search", "classic"}, "classic"},
        {{"-search", "full", "-search", "classic"}, "classic"},
        {{"-search", "full", "-weights", "classic"}, "classic"},
        {{"-weights", "classic", "-search", "full"}, "classic"},
        {{"-weights", "tuned", "-search", "classic"}, "tuned"},
        {{"-search", "full", "-weights", "tuned"}, "tuned"},
        {{"-search", "full", "-weights", "tuned", "-weights", "net"}, "net"},
        // The classic search cannot read the network: it keeps its own set.
        {{"-search", "classic", "-weights", "net"}, "classic"},
};

// The full search evaluates with its network unless "-weights" names a set,
// before or after "-search"; with a set it adds its own terms to it.
TEST(Weights, ToolSearchProfileBringsItsSetUnlessOneIsNamed) {
    const std::string fen = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9";
    const char* const sets[] = {"classic", "tuned", "net"};
    ScratchDir dir;
    for (const std::string& tool : toolPrograms()) {
        SCOPED_TRACE(tool);
        std::map<std::string, std::string> tree;   // by "full/set" and "classic/set"
        for (const char* profile : {"classic", "full"})
            for (const char* set : sets)
                tree[std::string(profile) + "/" + set] =
                        runTool(tool, {"eval", "--tree", "2", fen, "-search", profile, "-weights", set}, dir.path)
                                .out;
        ASSERT_NE(tree["classic/classic"], tree["classic/tuned"]);
        ASSERT_NE(tree["classic/classic"], tree["full/classic"]);
        ASSERT_NE(tree["full/classic"], tree["full/tuned"]);
        ASSERT_NE(tree["full/tuned"], tree["full/net"]);
        ASSERT_EQ(tree["classic/net"], tree["classic/classic"]);
        for (const auto& c : searchArguments) {
            std::vector<std::string> args = {"eval", "--tree", "2", fen};
            args.insert(args.end(), c.args.begin(), c.args.end());
            std::string profile = "classic";
            for (size_t i = 0; i + 1 < c.args.size(); ++i)
                if (c.args[i] == "-search") profile = c.args[i + 1];
            ProgramResult r = runTool(tool, args, dir.path);
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.out, tree[profile + "/" + c.set]) << c.args.back() << " " << c.set;
        }
    }
}

TEST(Weights, EnginesTakeTheSetOnTheCommandLine) {
    const std::string refusal = "\nMauvais jeu de poids (-weights classic, tuned ou net).";
    const struct {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"-h", "1", "-weights", "tuned"}, 0},
        {{"-weights", "classic", "-h", "1"}, 0},
        {{"-h", "1", "-weights", "tuned", "-weights", "classic"}, 0},
        {{"-h", "1", "-weights", "net"}, 0},
        {{"-h", "1", "-weights", "fitted"}, 1},
        {{"-h", "1", "-weights"}, 1},
    };
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        for (const auto& c : cases) {
            ScratchDir dir;
            ProgramResult r = runSession(engine, dir.path, "quit\n", c.args);
            EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back();
            EXPECT_EQ(r.out, std::string(engineBanner) + smallTableLines + (c.exitCode ? refusal : "Blanc (1): \n"));
        }
    }
}

// "-search" at the console and in xboard mode: its refusals, and the set it
// brings unless "-weights" names one, seen in the console's "eval".
TEST(Weights, EnginesTakeTheSearchOnTheCommandLine) {
    const std::string refusal = "\nMauvais type de recherche (-search classic ou full).";
    const std::string evalAfterMoves = "force\ne2e4\nd7d5\ne4d5\neval\nquit\n";
    std::vector<ArgumentsAndSet> cases = searchArguments;
    cases.insert(cases.end(), {
        {{"-search", "fast"}, nullptr},
        {{"-search", "FULL"}, nullptr},
        {{"-search"}, nullptr},
    });
    std::smatch m;
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        std::string score[2];
        for (int i = 0; i < 2; ++i) {
            ScratchDir dir;
            ProgramResult r = runSession(engine, dir.path, evalAfterMoves, {"-h", "1", "-weights", i ? "tuned" : "classic"});
            ASSERT_TRUE(std::regex_search(r.out, m, std::regex("score = -?[0-9]+\n"))) << r.out;
            score[i] = m[0];
        }
        ASSERT_NE(score[0], score[1]);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.args.back());
            ScratchDir dir;
            std::vector<std::string> args = {"-h", "1"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            ProgramResult r = runSession(engine, dir.path, evalAfterMoves, args);
            if (!c.set) {
                EXPECT_EQ(r.exitCode, 1);
                EXPECT_EQ(r.out, std::string(engineBanner) + smallTableLines + refusal);
                continue;
            }
            EXPECT_EQ(r.exitCode, 0);
            // The console's "eval" scores with the weights alone: under the
            // network they are the full search's own set.
            bool full = false;
            for (size_t i = 0; i + 1 < c.args.size(); ++i)
                if (c.args[i] == "-search") full = c.args[i + 1] == "full";
            std::string set = c.set;
            bool tuned = set == "tuned" || (set == "net" && full);
            EXPECT_NE(r.out.find(score[tuned]), std::string::npos) << r.out;
        }
    }
}

// The UCI option Search, with the command line's choices: the profile and
// the set of each search, as "debug on" reports them. An explicit set holds
// whatever the order; a refused value changes nothing; a playing level
// searches with the classic search and, unless a set was named, its weights.
TEST(Weights, SearchOptionChoosesTheProfileAndItsSet) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> options;   // each "NAME value VALUE"
        const char* reported;
    } cases[] = {
        {{}, {}, "search classic, weights classic"},
        {{}, {"Search value full"}, "search full, weights net"},
        {{}, {"search value FULL"}, "search full, weights net"},
        {{}, {"Search value full", "Search value classic"}, "search classic, weights classic"},
        {{}, {"Search value full", "Search value fast"}, "search full, weights net"},
        {{}, {"EvalWeights value classic", "Search value full"}, "search full, weights classic"},
        {{}, {"Search value full", "EvalWeights value classic"}, "search full, weights classic"},
        {{}, {"EvalWeights value tuned", "Search value classic"}, "search classic, weights tuned"},
        {{}, {"EvalWeights value fitted", "Search value full"}, "search full, weights net"},
        {{}, {"Search value full", "UCI_LimitStrength value true"}, "search classic, weights classic"},
        {{}, {"EvalWeights value tuned", "Search value full", "UCI_LimitStrength value true"},
         "search classic, weights tuned"},
        {{"-search", "full"}, {}, "search full, weights net"},
        {{}, {"Search value full", "EvalWeights value tuned"}, "search full, weights tuned"},
        {{}, {"EvalWeights value tuned", "Search value full", "EvalWeights value NET"}, "search full, weights net"},
        {{}, {"EvalWeights value net"}, "search classic, weights classic"},
        {{}, {"EvalWeights value net", "Search value full", "UCI_LimitStrength value true"}, "search classic, weights classic"},
        {{"-weights", "classic"}, {"Search value full"}, "search full, weights classic"},
    };
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        for (const auto& c : cases) {
            std::string input = "uci\n";
            for (const std::string& option : c.options) input += "setoption name " + option + "\n";
            SCOPED_TRACE(input);
            std::vector<std::string> args = {"-h", "1"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            ScratchDir dir;
            ProgramResult r = runSession(engine, dir.path, input + "debug on\ngo depth 1\n", args);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(linesStarting(r.out, "info string search "),
                      std::vector<std::string>{"info string " + std::string(c.reported)})
                << r.out;
        }
    }
}

// The score of the same search differs between the sets, in UCI through the
// option and in xboard mode through the command line.
TEST(Weights, ChosenSetScoresTheSearch) {
    const std::string fen = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9";
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        std::string uci[2], xboard[2];
        // Runs both protocols for one set per turn. UCI searches the position given above, while
        // xboard searches from the starting position after "new", so scores are compared between
        // sets and not between protocols.
        for (int i = 0; i < 2; ++i) {
            const std::string set = i ? "tuned" : "classic";
            ScratchDir dir;
            InteractiveProgram p(engineRun(engine, dir.path));
            p.send("uci\nsetoption name EvalWeights value " + set + "\nposition fen " + fen + "\ngo depth 4\n");
            // The line of depth 4 comes before "bestmove", so once that word has appeared the
            // score can be read from the output.
            size_t at = p.waitForOutput("bestmove ", 0, 120000);
            ASSERT_NE(at, std::string::npos) << p.output();
            std::smatch m;
            // The match keeps iterators into the string it searched, so the output needs a named
            // copy that outlives the reading of m[1].
            std::string out = p.output();
            // The selective depth is left open because it may differ between the sets. The pattern
            // wants a score in centipawns; a mate score would not match.
            ASSERT_TRUE(std::regex_search(out, m, std::regex("info depth 4 seldepth [0-9]+ score cp (-?[0-9]+)"))) << out;
            uci[i] = m[1];
            p.send("quit\n");
            p.finish();

            // xboard has no depth limit: the engine searches on its clock
            // until depth 5 begins, so that the line of depth 4 is whole
            // (closing the input at once would stop it wherever it stood).
            ScratchDir xdir;
            ProgramRun run = engineRun(engine, xdir.path);
            // This replaces the whole argument list, which is why "-h 1" is written out again
            // beside the set.
            run.args = {"-h", "1", "-weights", set};
            InteractiveProgram x(run);
            x.send("xboard\nprotover 2\nnew\npost\ngo\n");
            ASSERT_NE(x.waitForOutput("\n5 ", 0, 120000), std::string::npos) << x.output();
            out = x.output();
            x.send("quit\n");
            EXPECT_EQ(x.finish().exitCode, 0);
            // A thinking line in xboard mode holds depth, score, time and nodes, followed by the
            // moves. The first number after the depth is the one kept.
            ASSERT_TRUE(std::regex_search(out, m, std::regex("\n4 (-?[0-9]+) [0-9]+ [0-9]+ "))) << out;
            xboard[i] = m[1];
        }
        EXPECT_NE(uci[0], uci[1]);
        EXPECT_NE(xboard[0], xboard[1]);
    }
}

// Returns the first captured group of the first match as a number, or -1 if nothing matches. The
// pattern therefore needs a capturing group, and other groups before it must be written (?:...).
// The figures read here are not negative, so a check for more than 0 also proves that the line was
// there.
double number(const std::string& text, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) return -1;
    return std::stod(m[1]);
}

// The fit lowers the training error, the file it writes compiles and reads
// back, and the same seed and games give the same fit and file.
TEST(Weights, TunerFitsTheGamesAndWritesSourceThatCompiles) {
    ScratchDir dir;
    // The seed is fixed because the same arguments are run again below and must give the same
    // file. The output name is relative and lands in the scratch directory.
    const std::vector<std::string> args = {"tune", "-out", "fitted.cpp", "-iterations", "60", "-coverage", "20",
                                           "-holdout", "20", "-seed", "5", fixtureGames};
    ProgramResult r = runTool(ORVEK_TOOL_PATH, args, dir.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    double before = number(r.out, "training error ([0-9.]+) -> "), after = number(r.out, "training error [0-9.]+ -> ([0-9.]+)");
    EXPECT_GT(before, 0);
    // Asks for a fall of more than 0.002, not just any fall: going from 0.100 to 0.099, for
    // instance, would not be enough.
    EXPECT_LT(after, before - 0.002) << r.out;
    EXPECT_GT(number(r.out, "\npositions ([0-9]+)"), 1000);
    // The games line may open the output or follow another line, hence the two alternatives in
    // front. They do not capture, so the count stays the first group.
    EXPECT_EQ(number(r.out, "(?:^|\n)games ([0-9]+)"), 40);
    // Progress goes to the error stream, which keeps it out of the report on standard output that
    // the second run is compared with.
    EXPECT_NE(r.err.find("tune: iteration 60/60, error "), std::string::npos) << r.err;
    std::string source = readFile(dir.file("fitted.cpp"));
    EXPECT_NE(source.find("const EvalWeights tunedWeights = {"), std::string::npos);

    ProgramRun compile;
    compile.program = ORVEK_CXX_COMPILER;
    // The compiler checks the file without producing an object, and warnings count as errors. The
    // source directory is on the include path so that the headers named in the generated file are
    // found.
    compile.args = {"-std=c++17", "-Wall", "-Wextra", "-Werror", "-fsyntax-only", "-I", ORVEK_SOURCE_DIR,
                    dir.file("fitted.cpp")};
    compile.timeoutMs = 120000;
    ProgramResult compiled = runProgram(compile);
    EXPECT_EQ(compiled.exitCode, 0) << compiled.err;

    // The second run overwrites fitted.cpp, so the first text had to be read into source
    // beforehand. The elapsed seconds vary from run to run and are cut from both reports before
    // they are compared.
    ProgramResult again = runTool(ORVEK_TOOL_PATH, args, dir.path);
    const std::regex seconds("seconds [0-9]+\n");
    EXPECT_EQ(std::regex_replace(again.out, seconds, ""), std::regex_replace(r.out, seconds, ""));
    EXPECT_EQ(readFile(dir.file("fitted.cpp")), source);

    // Started from the file it wrote, with no step taken, it writes the same weights.
    ProgramResult reread = runTool(
        ORVEK_TOOL_PATH, {"tune", "-start", "fitted.cpp", "-iterations", "0", "-out", "again.cpp", fixtureGames},
        dir.path);
    ASSERT_EQ(reread.exitCode, 0) << reread.err;
    // The comparison begins at the first #include, which leaves out the text above it; the two
    // runs were given different options. If there were no #include, find would give npos and
    // substr would throw.
    std::string weights = source.substr(source.find("#include"));
    std::string rereadSource = readFile(dir.file("again.cpp"));
    EXPECT_EQ(rereadSource.substr(rereadSource.find("#include")), weights);

    // Fields named with -fix keep their start values.
    ProgramResult fixed = runTool(ORVEK_TOOL_PATH,
                                  {"tune", "-fix", "material,rookOpen", "-iterations", "60", "-coverage", "20",
                                   "-out", "fixed.cpp", fixtureGames},
                                  dir.path);
    ASSERT_EQ(fixed.exitCode, 0) << fixed.err;
    std::string fixedSource = readFile(dir.file("fixed.cpp"));
    EXPECT_NE(fixedSource.find("// Kept at their start values: material,rookOpen.\n"), std::string::npos);
    // The match covers the spacing as well as the five values, so a change in how the tuner lays
    // out its tables has to be followed here.
    EXPECT_NE(fixedSource.find("// material\n    {\n         100,  320,  330,  500,  900,\n    },"), std::string::npos)
        << fixedSource;
    EXPECT_NE(fixedSource.find("    15,   // rookOpen\n"), std::string::npos);
    // The free fit must have moved rookOpen away from 15. Otherwise finding 15 in the fixed file
    // would not show that "-fix" had held it.
    EXPECT_EQ(source.find("    15,   // rookOpen\n"), std::string::npos);
}

// Labelled by the full search, the positions are fitted to what the search
// makes of them: the static score foretells that far better than the end of
// the game, a share of 0 is the results' fit again, and the fit repeats.
TEST(Weights, TunerFitsTheSearchScoresOfThePositions) {
    ScratchDir dir;
    auto tune = [&](std::vector<std::string> extra, const char* out) {
        std::vector<std::string> args = {"tune", "-search", "full", "-out", out, "-iterations", "20",
                                         "-coverage", "20", "-holdout", "20", "-seed", "5"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(fixtureGames);
        ProgramResult r = runTool(ORVEK_TOOL_PATH, args, dir.path);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    };
    ProgramResult results = tune({}, "results.cpp");
    ProgramResult labelled = tune({"-label-depth", "3"}, "labelled.cpp");
    ProgramResult blendNone = tune({"-label-depth", "3", "-label-share", "0"}, "none.cpp");
    const char* before = "training error ([0-9.]+) -> ";
    EXPECT_GT(number(labelled.out, before), 0);
    EXPECT_LT(number(labelled.out, before), number(results.out, before) / 2) << labelled.out << results.out;
    EXPECT_EQ(number(blendNone.out, before), number(results.out, before));
    EXPECT_NE(readFile(dir.file("labelled.cpp")).find("to depth-3 search scores (100%) and the results of 40 games"),
              std::string::npos);
    ProgramResult again = tune({"-label-depth", "3"}, "again.cpp");
    EXPECT_EQ(readFile(dir.file("again.cpp")), readFile(dir.file("labelled.cpp")));

    // Another engine's scores as the labels: its odds of each position.
    std::string stockfish = findProgram("stockfish");
    if (stockfish.empty()) GTEST_SKIP() << "the other engine's labels need stockfish (Debian package stockfish)";
    ProgramResult theirs = tune({"-label-depth", "3", "-label-engine", stockfish}, "theirs.cpp");
    EXPECT_GT(number(theirs.out, before), 0);
    EXPECT_LT(number(theirs.out, before), number(results.out, before) * 3 / 4) << theirs.out << results.out;
    EXPECT_NE(readFile(dir.file("theirs.cpp")).find("'s depth-3 search scores (100%) and the results of 40 games"),
              std::string::npos);

    // Several copies of the engine give the same labels, a game at a time
    // each; kept in a cache, they are not searched again.
    ProgramResult jobs = tune({"-label-depth", "3", "-label-engine", stockfish, "-label-jobs", "3", "-label-cache",
                               "labels.txt"}, "jobs.cpp");
    EXPECT_NE(jobs.err.find("tune: 40 of 40 games to label, 3 at once"), std::string::npos) << jobs.err;
    EXPECT_EQ(readFile(dir.file("jobs.cpp")), readFile(dir.file("theirs.cpp")));
    ProgramResult cached = tune({"-label-depth", "3", "-label-engine", stockfish, "-label-cache", "labels.txt"},
                                "cached.cpp");
    EXPECT_NE(cached.err.find("tune: 0 of 40 games to label"), std::string::npos) << cached.err;
    EXPECT_EQ(readFile(dir.file("cached.cpp")), readFile(dir.file("theirs.cpp")));
    // A cache of other labels is refused, not mixed in.
    std::vector<std::string> deeper = {"tune", "-label-depth", "4", "-label-engine", stockfish,
                                       "-label-cache", "labels.txt", fixtureGames};
    ProgramResult refused = runTool(ORVEK_TOOL_PATH, deeper, dir.path);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("labels.txt holds no labels of this engine and depth"), std::string::npos) << refused.err;
}

TEST(Weights, TunerRefusesBadInput) {
    ScratchDir dir;
    writeFile(dir.file("broken.cpp"), "const EvalWeights w = {1, 2, 3};\n");
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"tune"}, 2, "tune: no PGN file given"},
        {{"tune", "-iterations", "many", fixtureGames}, 2, "tune: bad value 'many' for -iterations"},
        {{"tune", "-sample", "0", fixtureGames}, 2, "tune: bad value '0' for -sample"},
        {{"tune", "-colour", "1", fixtureGames}, 2, "tune: unknown option -colour"},
        {{"tune", "-fix", "material,rooks", fixtureGames}, 2, "tune: bad value 'material,rooks' for -fix"},
        {{"tune", "-label-depth", "0", fixtureGames}, 2, "tune: bad value '0' for -label-depth"},
        {{"tune", "-label-depth", "2", "-label-share", "101", fixtureGames}, 2, "tune: bad value '101' for -label-share"},
        {{"tune", "-label-engine", "stockfish", fixtureGames}, 2, "tune: -label-engine needs -label-depth"},
        {{"tune", "-label-depth", "2", "-label-jobs", "2", fixtureGames}, 2,
         "tune: -label-jobs and -label-cache need -label-engine"},
        {{"tune", "-label-depth", "2", "-label-jobs", "0", fixtureGames}, 2, "tune: bad value '0' for -label-jobs"},
        {{"tune", "-label-depth", "2", "-label-engine", "true", fixtureGames}, 1,
         "tune: true: true does not answer \"uci\" with \"uciok\""},
        {{"tune", fixtureGames, "-out"}, 2, "tune: -out needs a value"},
        {{"tune", "missing.pgn"}, 1, "tune: cannot read missing.pgn"},
        {{"tune", "-start", "broken.cpp", fixtureGames}, 1, "values where the set has"},
        {{"tune", "-holdout", "90", "-skip", "1000", fixtureGames}, 1, "tune: no training position"},
        {{"tune", "-out", "no/such/dir/x.cpp", "-iterations", "1", fixtureGames}, 1, "tune: cannot write"},
    };
    for (const auto& c : cases) {
        ProgramResult r = runTool(ORVEK_TOOL_PATH, c.args, dir.path);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
