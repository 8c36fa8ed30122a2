// orvek-tool annotate: known mates and blunders marked as they must be,
// hostile PGN reported line by line with nothing lost, the output read back
// (here and by pgn-extract) with every evaluation and variation legal, the
// output file replaced only whole, an interrupted run keeping the games it
// finished, and the evaluation graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <regex>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/position.h"
#include "book/book.h"
#include "support/engines.h"
#include "support/frontend_harness.h"
#include "support/runner.h"
#include "tools/pgnread.h"

namespace {

ProgramResult annotate(const std::string& tool, const ScratchDir& dir, std::vector<std::string> args) {
    ProgramRun run;
    run.program = tool;
    run.args = {"annotate"};
    run.args.insert(run.args.end(), args.begin(), args.end());
    run.workDir = dir.path;
    run.timeoutMs = 300000;
    return runProgram(run);
}

// The SAN moves of a variation's text "(12. Nf3 {c} Nc6 $1 (...) 13. d4)",
// comments, numbers, NAGs and nested variations left out.
std::vector<std::string> variationMoves(const std::string& text) {
    std::vector<std::string> moves;
    int depth = 0;
    for (size_t i = 1; i + 1 < text.size(); i++) {
        char c = text[i];
        if (c == '{') {
            i = text.find('}', i);
            continue;
        }
        if (c == '(') depth++;
        if (c == ')') depth--;
        if (c == '(' || c == ')' || c == ' ' || c == '\n' || depth > 0) continue;
        size_t end = text.find_first_of(" \n(){", i);
        std::string word = text.substr(i, end - i);
        i = end - 1;
        if (isdigit((unsigned char)word[0]) || word[0] == '$') continue;
        moves.push_back(word);
    }
    return moves;
}

// The top-level variations among a move's notes.
std::vector<std::string> variationsOf(const std::string& notes) {
    std::vector<std::string> found;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < notes.size(); i++) {
        if (notes[i] == '{') {
            i = notes.find('}', i);
            if (i == std::string::npos) break;
        } else if (notes[i] == '(' && depth++ == 0) {
            start = i;
        } else if (notes[i] == ')' && --depth == 0) {
            found.push_back(notes.substr(start, i + 1 - start));
        }
    }
    return found;
}

bool playSan(const std::string& san, int ply, int side, MoveEntry& entry) {
    return readSanMove(san.c_str(), ply, side, &entry);
}

// Every game of the text read back with our own reader and played through:
// main line and variations legal, one well-formed [%eval] per move when
// the game is annotated. The problems found, one per line.
std::string problemsOf(const std::string& text, int* games, int* annotated) {
    static const std::regex eval("\\[%eval\\s(#-?[0-9]+|-?[0-9]+\\.[0-9][0-9])\\]");
    std::string problems;
    PgnParser parser{text};
    *games = *annotated = 0;
    for (PgnGame game; parser.readGame(game);) {
        ++*games;
        std::string where = "game " + std::to_string(*games) + ": ";
        std::string gameText = text.substr(game.begin, game.end - game.begin);
        bool isAnnotated = gameText.find("[%eval") != std::string::npos;
        if (!isAnnotated) continue;
        ++*annotated;
        if (!game.error.empty()) problems += where + game.error + "\n";
        auto evals = std::distance(std::sregex_iterator(gameText.begin(), gameText.end(), eval), std::sregex_iterator());
        size_t variationEvals = 0;
        std::string fen = startFen;
        for (const PgnTag& tag : game.tags)
            if (tag.name == "FEN") fen = tag.value;
        setupFen(fen.c_str());
        for (size_t i = 0; i < game.moves.size(); i++) {
            for (const std::string& variation : variationsOf(game.notes[i])) {
                std::vector<std::string> moves = variationMoves(variation);
                variationEvals += variation.find("[%eval") != std::string::npos;
                std::vector<MoveEntry> made;
                int side = sideToMove;
                for (const std::string& san : moves) {
                    MoveEntry entry;
                    if (!playSan(san, (int)made.size() + 1, side, entry)) {
                        problems += where + "variation " + variation + ": " + san + " is not legal\n";
                        break;
                    }
                    makeMove((int)made.size() + 1, entry, side);
                    made.push_back(entry);
                    side ^= 1;
                }
                while (!made.empty()) {
                    side ^= 1;
                    unmakeMove(made.back(), side);
                    made.pop_back();
                }
            }
            MoveEntry entry;
            if (!playSan(game.moves[i], 1, sideToMove, entry)) {
                problems += where + "move " + game.moves[i] + " is not legal\n";
                break;
            }
            playGameMove(entry, sideToMove);
            sideToMove ^= 1;
        }
        if ((size_t)evals != game.moves.size() + variationEvals)
            problems += where + std::to_string(evals) + " evaluations for " + std::to_string(game.moves.size()) +
                        " moves and " + std::to_string(variationEvals) + " variations\n";
    }
    return problems;
}

// The text with its lines joined: the writer breaks them where it likes.
std::string flat(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

class AnnotateE2E : public ::testing::Test {
protected:
    void SetUp() override { prepareFrontEnd(); }
};

// Known verdicts: a queen left to be taken is a blunder with the better
// line after it; the engine's own move is never marked; a forced mate is
// counted down to the mate; a mate thrown away is a blunder. Each game
// stands alone, its start given by a FEN tag.
TEST_F(AnnotateE2E, KnownMatesAndBlundersInBothWordSizes) {
    const std::string games =
        "[Event \"queen left hanging\"]\n\n1. e4 d5 2. Qg4 Bxg4 0-1\n\n"
        "[Event \"the only move\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1\"]\n\n1. Rxd5 1-0\n\n"
        "[Event \"mate in two\"]\n[SetUp \"1\"]\n[FEN \"3r2k1/5ppp/8/8/8/8/4R3/4R1K1 w - - 0 1\"]\n\n"
        "1. Re8+ Rxe8 2. Rxe8# 1-0\n\n"
        "[Event \"mate missed\"]\n[SetUp \"1\"]\n[FEN \"3r2k1/5ppp/8/8/8/8/4R3/4R1K1 w - - 0 1\"]\n\n"
        "1. Re8+ Rxe8 2. Kf1 *\n\n"
        "[Event \"Black is mated\"]\n[SetUp \"1\"]\n[FEN \"k7/8/1K6/8/8/8/8/7R b - - 0 12\"]\n\n"
        "12... Kb8 13. Rh8# 1-0\n\n";
    const char* const expected[] = {
        "2. Qg4?? {[%eval -",         // the queen is gone
        "(2. ",                       // and a better second move is shown
        "1. Rxd5 {[%eval ",           // unmarked
        "1. Re8+ {[%eval #1]} 1... Rxe8 {[%eval #1]} 2. Rxe8# {[%eval #0]}",
        "2. Kf1?? {[%eval ",
        "(2. Rxe8# {[%eval #0]})",
        "12... Kb8 {[%eval #1]} 13. Rh8# {[%eval #0]} 1-0",
    };
    ScratchDir dir;
    writeFile(dir.file("known.pgn"), games);
    for (const std::string& tool : toolPrograms()) {
        SCOPED_TRACE(tool);
        ProgramResult r = annotate(tool, dir, {"known.pgn", "--depth", "6"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (const char* part : expected) EXPECT_NE(flat(r.out).find(part), std::string::npos) << part << "\n" << r.out;
        EXPECT_EQ(r.out.find("Rxd5?"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("annotate: 5 games, 5 annotated"), std::string::npos) << r.err;
        int read = 0, annotated = 0;
        EXPECT_EQ(problemsOf(r.out, &read, &annotated), "");
        EXPECT_EQ(annotated, 5);
    }
}

// Knight moves out and back, `cycles` times: four plies a cycle.
std::string shuffleGame(int cycles) {
    std::string moves;
    int number = 1;
    for (int i = 0; i < cycles; i++) {
        moves += std::to_string(number) + ". Nf3 Nf6 " + std::to_string(number + 1) + ". Ng1 Ng8\n";
        number += 2;
    }
    return moves;
}

// Hostile input: names in UTF-8, CRLF line ends, the players' own comments,
// NAGs and variations, a game without tags, an illegal move, an unreadable
// one, a broken tag, an unknown result, a long game and one longer than the
// board's history. The faulty games are named by line and copied as they
// were; every game is in the output; the annotated ones read back whole.
TEST_F(AnnotateE2E, HostilePgnIsReportedByLineAndNothingIsLost) {
    const std::string crlfGame =
        "[Event \"Ümlaut Open\"]\r\n[White \"Jürgen Çelik\"]\r\n[Black \"Łukasz Øberg\"]\r\n[Result \"1/2-1/2\"]\r\n\r\n"
        "1. e4 {Schöne Eröffnung} e5 $1 2. Nf3 (2. Bc4 Nf6) Nc6 1/2-1/2\r\n\r\n";
    const std::string illegal = "[Event \"illegal\"]\n\n1. e4 e5\n2. Nf9 Nc6 *\n\n";
    const std::string unreadable = "[Event \"unreadable\"]\n\n1. d4 d5 2. Zz4 *\n\n";
    const std::string brokenTag = "[Event \"broken tag\"]\n[White \"Unclosed]\n\n1. c4 *\n\n";
    const std::string unknownResult = "[Event \"unknown result\"]\n[Result \"2-0\"]\n\n1. c4 c5 *\n\n";
    const std::string longGame = "[Event \"long\"]\n\n" + shuffleGame(60) + "1/2-1/2\n\n";
    const std::string tooLong = "[Event \"too long\"]\n\n" + shuffleGame(262) + "1/2-1/2\n\n";
    const std::string noTags = "1. d4 Nf6 2. c4 e6 *\n\n";
    const std::string input = crlfGame + illegal + unreadable + noTags + brokenTag + unknownResult + longGame + tooLong;
    ScratchDir dir;
    writeFile(dir.file("hostile.pgn"), input);
    std::string tool = toolPrograms().front();
    // Written over its own input: the file is replaced at the end.
    ProgramResult r = annotate(tool, dir, {"hostile.pgn", "--depth", "2", "-o", "hostile.pgn"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const char* const reported[] = {
        "hostile.pgn:11: illegal move \"Nf9\"; game 2 copied unannotated\n",
        "hostile.pgn:15: unreadable move \"Zz4\"; game 3 copied unannotated\n",
        "hostile.pgn:20: broken tag White; game 5 copied unannotated\n",
        "hostile.pgn:25: unknown result \"2-0\"; game 6 copied unannotated\n",
        "hostile.pgn:353: game longer than 1035 plies; game 8 copied unannotated\n",
    };
    for (const char* line : reported) EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_NE(r.out.find("annotate: 8 games, 3 annotated"), std::string::npos) << r.out;

    std::string out = readFile(dir.file("hostile.pgn"));
    // Copied as they were.
    for (const std::string& game : {illegal, unreadable, brokenTag, unknownResult, tooLong})
        EXPECT_NE(out.find(game), std::string::npos) << game.substr(0, 40);
    // Annotated, with what the players wrote.
    // The players' NAGs first, their comment with the evaluation, their
    // variations after it: the order strict readers (chess.js) take.
    const char* const kept[] = {"[White \"Jürgen Çelik\"]", "[Black \"Łukasz Øberg\"]", "1. e4 {[%eval ",
                                " Schöne Eröffnung} 1... e5 $1 {[%eval ", "]} (2. Bc4 Nf6) 2... Nc6",
                                "[Event \"?\"]", "2... Ng8 {[%eval 0.00]}",
                                "120... Ng8 {[%eval 0.00]} 1/2-1/2"};
    for (const char* part : kept) EXPECT_NE(flat(out).find(part), std::string::npos) << part << "\n" << out.substr(0, 3000);
    EXPECT_EQ(out.find('\r'), std::string::npos);
    int games = 0, annotated = 0;
    EXPECT_EQ(problemsOf(out, &games, &annotated), "");
    EXPECT_EQ(games, 8);
    EXPECT_EQ(annotated, 3);

    // pgn-extract reads the annotated games without a complaint and keeps
    // every evaluation.
    std::string pgnExtract = findProgram("pgn-extract");
    if (pgnExtract.empty()) GTEST_SKIP() << "pgn-extract is not installed (Debian package pgn-extract)";
    writeFile(dir.file("good.pgn"), crlfGame + noTags + longGame);
    r = annotate(tool, dir, {"good.pgn", "--depth", "2", "-o", "annotated.pgn"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ProgramRun check;
    check.program = pgnExtract;
    check.args = {"-s", "annotated.pgn"};
    check.workDir = dir.path;
    ProgramResult c = runProgram(check);
    EXPECT_EQ(c.exitCode, 0) << c.err;
    EXPECT_EQ(c.err, "");
    // (It breaks lines inside comments too.)
    EXPECT_EQ(countOccurrences(c.out, "[%eval"), countOccurrences(readFile(dir.file("annotated.pgn")), "[%eval"));
    EXPECT_EQ(countOccurrences(c.out, "[Event "), 3);
}

TEST_F(AnnotateE2E, EmptyFileGivesEmptyOutput) {
    ScratchDir dir;
    writeFile(dir.file("empty.pgn"), "");
    ProgramResult r = annotate(toolPrograms().front(), dir, {"empty.pgn", "--depth", "2"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("annotate: 0 games"), std::string::npos) << r.err;
}

// Ctrl-C during the second game: the first is written annotated, the
// others as they were, and the file takes its new content only then.
// A run killed outright leaves the older file whole.
TEST_F(AnnotateE2E, InterruptionKeepsTheFinishedGames) {
    ScratchDir dir;
    std::string games = "[Event \"first\"]\n\n1. e4 e5 2. Nf3 *\n\n"
                        "[Event \"second\"]\n\n1. d4 d5 2. c4 e6 3. Nc3 *\n\n"
                        "[Event \"third\"]\n\n1. c4 *\n\n";
    writeFile(dir.file("games.pgn"), games);
    writeFile(dir.file("out.pgn"), "older\n");
    chmod(dir.file("out.pgn").c_str(), 0640);
    ProgramRun run;
    run.program = toolPrograms().front();
    run.args = {"annotate", "games.pgn", "-o", "out.pgn", "--ms", "1000"};
    run.workDir = dir.path;

    {
        InteractiveProgram killed(run);
        ASSERT_NE(killed.waitForOutput("game 1: "), std::string::npos);
        killed.sendSignal(SIGKILL);
        killed.finish();
        EXPECT_EQ(readFile(dir.file("out.pgn")), "older\n");
    }

    InteractiveProgram p(run);
    ASSERT_NE(p.waitForOutput("game 1: "), std::string::npos);
    EXPECT_EQ(readFile(dir.file("out.pgn")), "older\n");
    p.sendSignal(SIGINT);
    ProgramResult r = p.finish(30000);
    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_NE(r.out.find("interrupted: 2 copied unannotated"), std::string::npos) << r.out;
    std::string out = readFile(dir.file("out.pgn"));
    EXPECT_NE(out.find("1. e4 {[%eval "), std::string::npos) << out;
    struct stat replaced;
    ASSERT_EQ(stat(dir.file("out.pgn").c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_mode & 0777, 0640u);   // the mode of the file it replaced
    EXPECT_NE(out.find("[Event \"second\"]\n\n1. d4 d5 2. c4 e6 3. Nc3 *\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[Event \"third\"]\n\n1. c4 *\n"), std::string::npos) << out;
}

// The graph: an SVG with the players and result as title and a mark at the
// blunder, which rsvg-convert renders.
TEST_F(AnnotateE2E, GraphIsAnSvgThatRenders) {
    ScratchDir dir;
    writeFile(dir.file("game.pgn"),
              "[White \"Anna <A&B>\"]\n[Black \"Zoë\"]\n[Result \"0-1\"]\n\n1. e4 d5 2. Qg4 Bxg4 0-1\n\n");
    ProgramResult r = annotate(toolPrograms().front(), dir, {"game.pgn", "--depth", "5", "--graph", "."});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string svg = readFile(dir.file("001-AnnaAB-Zo.svg"));
    EXPECT_NE(svg.find("<title>Anna &lt;A&amp;B&gt; \xE2\x80\x93 Zoë, 0-1</title>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<title>2. Qg4?? "), std::string::npos) << svg;
    std::string rsvg = findProgram("rsvg-convert");
    if (rsvg.empty()) GTEST_SKIP() << "rsvg-convert is not installed (Debian package librsvg2-bin)";
    ProgramRun render;
    render.program = rsvg;
    render.args = {"-o", "graph.png", "001-AnnaAB-Zo.svg"};
    render.workDir = dir.path;
    ProgramResult png = runProgram(render);
    EXPECT_EQ(png.exitCode, 0) << png.err;
    EXPECT_EQ(readFile(dir.file("graph.png")).substr(1, 3), "PNG");
}

}  // namespace
