// UCI analysis with the real programs: MultiPV (fewer legal moves than
// lines, searchmoves, a mate, a change between searches), the info fields
// GUIs show (seldepth, hashfull, currmove, the final line), "go mate", the
// table kept from search to search until a new game, and whole analysis
// sessions as a GUI and polyglot run them, every line replayed by the
// referee.
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/engines.h"
#include "support/referee.h"
#include "support/runner.h"
#include "support/uci_dialogue.h"

namespace {

const std::string mateIn1 = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";   // a1a8#
const std::string mateIn3 = "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1";
const std::string matedIn1 = "k7/8/1K6/8/8/8/8/7R b - - 0 1";      // a8b8 alone, then h1h8#
const std::string twoMoves = "7k/8/8/8/8/8/8/K6R b - - 0 1";       // in check: h8g8 or h8g7
const std::string middlegame = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// The referee's board for the words after "position".
RefereeBoard boardOf(const std::string& position) {
    std::istringstream words(position);
    std::string word, fen;
    words >> word;
    RefereeBoard board = refereeStart();
    if (word == "fen") {
        while (words >> word && word != "moves") fen += (fen.empty() ? "" : " ") + word;
        EXPECT_TRUE(refereeFromFen(fen, board)) << fen;
    } else {
        words >> word;   // "moves", if any
    }
    while (words >> word) EXPECT_TRUE(refereePlay(board, word)) << position;
    return board;
}

void expectLegal(const std::string& out, const std::string& position) {
    for (const std::string& failure : unplayableUciLines(out, boardOf(position)))
        ADD_FAILURE() << position << ": " << failure;
}

// "cp 35", "mate -2": the score of an info line.
std::string scoreOf(const std::string& line) {
    std::string kind = field(line, "score");
    return kind + " " + field(line, kind);
}

// A score as a number that orders them: mates beyond every centipawn score.
int scoreValue(const std::string& line) {
    std::string kind = field(line, "score");
    int v = std::stoi(field(line, kind));
    if (kind == "cp") return v;
    return v > 0 ? 100000 - v : -100000 - v;
}

// The scored info lines, cut into blocks that each start at "multipv 1".
std::vector<std::vector<std::string>> lineBlocks(const std::string& out) {
    std::vector<std::vector<std::string>> blocks;
    for (const std::string& line : linesStarting(out, "info depth ")) {
        if (line.find(" score ") == std::string::npos) continue;
        if (field(line, "multipv") == "1" || blocks.empty()) blocks.emplace_back();
        blocks.back().push_back(line);
    }
    return blocks;
}

std::string firstMove(const std::string& line) {
    std::string pv = pvOf(line);
    return pv.substr(0, pv.find(' '));
}

// Each block holds lines multipv 1..count, of one depth, with distinct
// first moves among `allowed` (any when empty), best first; the last
// block's first line heads the move played. After a stop the last block
// shows each line as far as its search came: depths may differ, and a line
// whose search had not yet begun may be missing.
void expectLineBlocks(const std::string& out, size_t count, const std::vector<std::string>& allowed,
                      bool stopped = false) {
    std::vector<std::vector<std::string>> blocks = lineBlocks(out);
    ASSERT_FALSE(blocks.empty()) << out;
    for (const std::vector<std::string>& block : blocks) {
        bool last = &block == &blocks.back();
        if (stopped && last) {
            EXPECT_LE(block.size(), count) << out;
        } else {
            ASSERT_EQ(block.size(), count) << out;
        }
        std::vector<std::string> seen;
        for (size_t k = 0; k < block.size(); k++) {
            const std::string& line = block[k];
            EXPECT_EQ(field(line, "multipv"), std::to_string(k + 1)) << line;
            if (!(stopped && last)) {
                EXPECT_EQ(field(line, "depth"), field(block[0], "depth")) << line;
            }
            std::string move = firstMove(line);
            EXPECT_EQ(std::count(seen.begin(), seen.end(), move), 0) << out;
            seen.push_back(move);
            if (!allowed.empty()) {
                EXPECT_NE(std::find(allowed.begin(), allowed.end(), move), allowed.end()) << line;
            }
            // Mates are ordered as found, not by their distance.
            if (k > 0 && !(field(line, "score") == "mate" && field(block[k - 1], "score") == "mate") &&
                line.find("bound") == std::string::npos && block[k - 1].find("bound") == std::string::npos) {
                EXPECT_LE(scoreValue(line), scoreValue(block[k - 1])) << out;
            }
        }
    }
    EXPECT_EQ(firstMove(blocks.back()[0]), bestMove(out)) << out;
}

TEST(UciAnalysis, MultiPvShowsTheBestLinesOfEachDepth) {
    struct Case {
        std::string position;
        int multiPv;
        const char* go;
        size_t lines;                       // in every block
        std::vector<std::string> allowed;   // first moves; empty: any
        const char* firstScore;             // of the best line at the end; "" any
    };
    const Case cases[] = {
        {"startpos moves e2e4 e7e5", 3, "go depth 5", 3, {}, ""},
        {"fen " + twoMoves, 3, "go depth 4", 2, {"h8g8", "h8g7"}, ""},
        {"fen " + matedIn1, 64, "go depth 4", 1, {"a8b8"}, "mate -1"},
        {"startpos", 3, "go depth 4 searchmoves a2a3 b2b3 c2c3 h2h3", 3, {"a2a3", "b2b3", "c2c3", "h2h3"}, ""},
        {"startpos", 8, "go depth 3 searchmoves a2a3 b2b3", 2, {"a2a3", "b2b3"}, ""},
        {"fen " + mateIn1, 4, "go depth 4", 4, {}, "mate 1"},
        {"fen " + mateIn3, 2, "go depth 6", 2, {}, "mate 3"},
    };
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.position + " / " + c.go);
            std::string out = uci.untilBestMove("setoption name MultiPV value " + std::to_string(c.multiPv) +
                                                "\nucinewgame\nposition " + c.position + "\n" + c.go + "\n");
            ASSERT_NE(out, "");
            EXPECT_EQ(out.find("info string"), std::string::npos) << out;
            expectLegal(out, c.position);
            expectLineBlocks(out, c.lines, c.allowed);
            if (*c.firstScore) {
                EXPECT_EQ(scoreOf(lineBlocks(out).back()[0]), c.firstScore) << out;
            }
        }
        uci.program.send("quit\n");
        EXPECT_EQ(uci.program.finish().exitCode, 0);
    }
}

TEST(UciAnalysis, MultiPvChangesBetweenSearchesAndOneLineIsThePlainSearch) {
    const std::vector<std::string> tools = toolPrograms();
    std::vector<EngineProgram> engines = enginePrograms();
    for (size_t e = 0; e < engines.size(); e++) {
        SCOPED_TRACE(engines[e].name);
        ScratchDir dir;
        ProgramRun tool;
        tool.program = tools[e];
        tool.args = {"search", "5", middlegame};
        tool.workDir = dir.path;
        ProgramResult t = runProgram(tool);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(t.out, m, std::regex("\nbestmove (\\S+) score -?\\d+ nodes (\\d+) "))) << t.out;

        // The tool's table size.
        UciSession uci(engines[e], dir.path, {"-h", "32"});
        std::string out = uci.untilBestMove("setoption name MultiPV value 2\nposition fen " + middlegame +
                                            "\ngo depth 4\n");
        expectLineBlocks(out, 2, {});
        out = uci.untilBestMove("setoption name MultiPV value 1\nucinewgame\nposition fen " + middlegame +
                                "\ngo depth 5\n");
        EXPECT_EQ(out.find(" multipv "), std::string::npos) << out;
        EXPECT_EQ(bestMove(out), m[1].str()) << out;
        EXPECT_EQ(field(lastInfo(out), "nodes"), m[2].str()) << out;
        out = uci.untilBestMove("setoption name MultiPV value 5\ngo depth 3\n");
        expectLineBlocks(out, 5, {});
        expectLegal(out, "fen " + middlegame);
        uci.program.send("quit\n");
        EXPECT_EQ(uci.program.finish().exitCode, 0);
    }
}

TEST(UciAnalysis, InfoLinesCarrySeldepthAndHashfull) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        std::string out = uci.untilBestMove("position fen " + middlegame + "\ngo depth 7\n");
        std::vector<std::string> lines;
        for (const std::string& line : linesStarting(out, "info depth "))
            if (line.find(" score ") != std::string::npos) lines.push_back(line);
        ASSERT_FALSE(lines.empty()) << out;
        int hashfull = 0;
        for (const std::string& line : lines) {
            EXPECT_TRUE(wellFormedInfo(line)) << line;
            // Every line shown reached its depth; quiescence goes beyond.
            EXPECT_GE(std::stoi(field(line, "seldepth")), std::stoi(field(line, "depth"))) << line;
            int now = std::stoi(field(line, "hashfull"));
            EXPECT_GE(now, hashfull) << out;   // the search only fills the table
            EXPECT_LE(now, 1000) << line;
            hashfull = now;
        }
        const std::string& last = lines.back();
        EXPECT_GT(std::stoi(field(last, "seldepth")), 7) << last;
        // Depth 7 of this position writes a good part of a 1 MB table.
        EXPECT_GT(hashfull, 100) << last;
        uci.program.send("quit\n");
        EXPECT_EQ(uci.program.finish().exitCode, 0);
    }
}

TEST(UciAnalysis, LongSearchesShowTheRootMoveUnderWayAndEndOnACompleteLine) {
    const int legalMoves = (int)refereeLegalMoves(boardOf("fen " + middlegame)).size();
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        InteractiveProgram& p = uci.program;
        // A short search has no root moves to show.
        std::string out = uci.untilBestMove("position fen " + middlegame + "\ngo depth 3\n");
        EXPECT_EQ(out.find("currmove"), std::string::npos) << out;

        for (int lines : {1, 4}) {
            SCOPED_TRACE(lines);
            p.send("setoption name MultiPV value " + std::to_string(lines) + "\nucinewgame\nposition fen " +
                   middlegame + "\n");
            size_t from = p.output().size();
            auto sent = std::chrono::steady_clock::now();
            p.send("go infinite\n");
            ASSERT_NE(p.waitForOutput(" currmove ", from, 30000), std::string::npos) << p.output().substr(from);
            auto shown = std::chrono::steady_clock::now() - sent;
            EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(shown).count(), 1000);
            // Two more seconds of analysis do not flood the GUI.
            size_t later = p.output().size();
            p.waitForOutput("no such line", later, 2000);
            out = uci.untilBestMove("stop\n");
            ASSERT_NE(out, "");
            out = p.output().substr(from);
            EXPECT_LT(linesOf(out).size(), 250u) << out;
            expectLegal(out, "fen " + middlegame);
            for (const std::string& line : linesStarting(out, "info depth ")) {
                if (!isCurrMoveLine(line)) continue;
                int number = std::stoi(field(line, "currmovenumber"));
                EXPECT_LE(number, legalMoves) << line;
            }
            // The line before the move is the search's last word on it.
            std::vector<std::string> all = linesOf(out);
            ASSERT_GE(all.size(), 2u);
            const std::string& final = all[all.size() - 2];
            EXPECT_TRUE(wellFormedInfo(final) && !isCurrMoveLine(final)) << final;
            if (lines > 1) expectLineBlocks(out, 4, {}, true);
        }
        uci.program.send("quit\n");
        EXPECT_EQ(uci.program.finish().exitCode, 0);
    }
}

TEST(UciAnalysis, GoMateSearchesUntilAMateIsFound) {
    struct Case {
        std::string position;
        const char* go;
        const char* found;   // the info string
        const char* best;    // bestmove line; "" any
    };
    const Case cases[] = {
        {"fen " + mateIn1, "go mate 1", "info string mate in 1 found", "bestmove a1a8"},
        {"fen " + mateIn3, "go mate 3", "info string mate in 3 found", "bestmove f8c5 ponder d4c5"},
        {"fen " + mateIn3, "go mate 9", "info string mate in 3 found", "bestmove f8c5 ponder d4c5"},
        {"fen " + mateIn3, "go mate 2", "info string mate in 3 found, none in 2 or fewer", "bestmove f8c5 ponder d4c5"},
        {"fen " + matedIn1, "go mate 1", "info string no mate in 1 found", "bestmove a8b8 ponder h1h8"},
        {"startpos", "go mate 2 nodes 30000", "info string no mate in 2 found", ""},
    };
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.position + " / " + c.go);
            std::string out = uci.untilBestMove("position " + c.position + "\n" + c.go + "\n");
            std::vector<std::string> lines = linesOf(out);
            ASSERT_GE(lines.size(), 2u) << out;
            EXPECT_EQ(lines[lines.size() - 2], c.found) << out;
            if (*c.best) {
                EXPECT_EQ(lines.back(), c.best) << out;
            }
            expectLegal(out, c.position);
        }
        // The search scores every mate alike, and with four lines its line
        // here lets White give up a move early; the count is the forced one.
        std::string out = uci.untilBestMove("setoption name MultiPV value 4\nposition fen " + mateIn3 + "\ngo mate 2\n");
        EXPECT_NE(out.find("info string mate in 3 found, none in 2 or fewer\nbestmove f8c5 ponder d4c5\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(scoreOf(lineBlocks(out).back()[0]), "mate 3") << out;
        // No mate to find: the search goes on past any depth a mate in 1
        // needs, until the GUI stops it.
        InteractiveProgram& p = uci.program;
        size_t from = p.output().size();
        p.send("setoption name MultiPV value 1\nisready\n");
        ASSERT_NE(p.waitForOutput("readyok\n", from), std::string::npos);
        from = p.output().size();
        p.send("position fen " + middlegame + "\ngo mate 1\n");
        ASSERT_NE(p.waitForOutput("info depth 6 ", from), std::string::npos) << p.output().substr(from);
        EXPECT_EQ(p.output().find("bestmove", from), std::string::npos);
        out = uci.untilBestMove("stop\n", 5000);
        EXPECT_NE(out.find("info string no mate in 1 found\nbestmove "), std::string::npos) << out;
        p.send("quit\n");
        EXPECT_EQ(p.finish().exitCode, 0);
    }
}

TEST(UciAnalysis, TheTableIsKeptUntilANewGameOrClearHash) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path, {"-h", "16"});
        auto search = [&](const std::string& before) {
            std::string out = uci.untilBestMove(before + "go depth 6\n");
            return bestMove(out) + " " + field(lastInfo(out), "nodes");
        };
        std::string fresh = search("ucinewgame\nposition fen " + middlegame + "\n");
        std::string again = search("");
        // What the first search stored saves the second most of its work.
        long freshNodes = std::stol(fresh.substr(fresh.find(' '))), againNodes = std::stol(again.substr(again.find(' ')));
        EXPECT_LT(againNodes * 2, freshNodes) << fresh << " / " << again;
        // A new game also sets up the start position.
        EXPECT_EQ(search("ucinewgame\nposition fen " + middlegame + "\n"), fresh);
        EXPECT_EQ(search(""), again);
        EXPECT_EQ(search("setoption name Clear Hash\n"), fresh);
        uci.program.send("quit\n");
        EXPECT_EQ(uci.program.finish().exitCode, 0);
    }
}

// An analysis as GUIs run it: MultiPV 4, a new game, the game's moves, and
// "go infinite" ended by "stop", over three positions of one game.
TEST(UciAnalysis, AGuiAnalysisSessionShowsOnlyLegalLines) {
    const std::string positions[] = {"startpos moves e2e4 e7e5 g1f3", "startpos moves e2e4 e7e5 g1f3 b8c6",
                                     "fen " + middlegame + " moves e5f7 e8f7"};
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path, {"-h", "16"});
        InteractiveProgram& p = uci.program;
        size_t from = p.output().size();
        p.send("setoption name MultiPV value 4\nucinewgame\nisready\n");
        ASSERT_NE(p.waitForOutput("readyok\n", from), std::string::npos);
        for (const std::string& position : positions) {
            SCOPED_TRACE(position);
            from = p.output().size();
            p.send("position " + position + "\ngo infinite\n");
            // Long enough for the root moves to show.
            ASSERT_NE(p.waitForOutput(" currmove ", from, 30000), std::string::npos) << p.output().substr(from);
            ASSERT_NE(uci.untilBestMove("stop\n", 5000), "");
            std::string out = p.output().substr(from);
            expectLegal(out, position);
            expectLineBlocks(out, 4, {}, true);
        }
        p.send("quit\n");
        EXPECT_EQ(p.finish().exitCode, 0);
    }
}

// polyglot, driven as an xboard engine from the test, analyses with our
// engine in UCI mode at MultiPV 3 and prints our lines as xboard thinking
// lines, in standard algebraic notation: each must be legal.
TEST(UciAnalysis, APolyglotAnalysisSessionShowsOnlyLegalLines) {
    std::string polyglot = findProgram("polyglot");
    if (polyglot.empty()) GTEST_SKIP() << "polyglot is needed (Debian package polyglot)";
    ScratchDir dir;
    ProgramRun run;
    run.program = polyglot;
    // polyglot starts the engine itself: only the native 64-bit program.
    run.args = {"-noini", "-ec", ORVEK64_PATH, "-ed", dir.path, "-uci", "MultiPV=3", "-uci", "Hash=16"};
    run.workDir = dir.path;
    InteractiveProgram p(run);
    p.send("xboard\nprotover 2\n");
    ASSERT_NE(p.waitForOutput("feature done=1"), std::string::npos) << p.output();

    const std::regex thinking("^(\\d+) ([+-]?\\d+) (\\d+) (\\d+) (.*)$");
    const std::regex status("^stat01: \\d+ \\d+ \\d+ \\d+ \\d+ (\\S+)$");
    std::vector<std::string> game;
    const std::vector<std::string> steps[] = {{"e2e4", "e7e5"}, {"g1f3"}, {"b8c6", "f1b5"}};
    int ping = 0;
    for (const std::vector<std::string>& moves : steps) {
        std::string sent = ping == 0 ? "new\nforce\n" : "";
        for (const std::string& move : moves) {
            sent += "usermove " + move + "\n";
            game.push_back(move);
        }
        size_t from = p.output().size();
        p.send(sent + "post\nanalyze\n");
        // Depth 5 complete: polyglot shows nothing of ours after its "stop".
        ASSERT_NE(p.waitForOutput("\n6 ", from, 30000), std::string::npos) << p.output().substr(from);
        size_t asked = p.output().size();
        p.send(".\n");
        ASSERT_NE(p.waitForOutput("stat01: ", asked), std::string::npos) << p.output().substr(from);
        ping++;
        p.send("exit\nping " + std::to_string(ping) + "\n");
        size_t pong = p.waitForOutput("pong " + std::to_string(ping) + "\n", from);
        ASSERT_NE(pong, std::string::npos) << p.output().substr(from);

        RefereeBoard root = refereeStart();
        for (const std::string& move : game) ASSERT_TRUE(refereePlay(root, move));
        std::map<int, std::vector<std::string>> firstMoves;   // by depth
        int lines = 0;
        for (const std::string& line : linesOf(p.output().substr(from, pong - from))) {
            std::smatch m;
            std::string words;
            bool isThinking = std::regex_match(line, m, thinking);
            if (isThinking)
                words = m[5];
            else if (std::regex_match(line, m, status))
                words = m[1];
            else
                continue;
            lines++;
            RefereeBoard board = root;
            std::istringstream in(words);
            std::string san, first;
            while (in >> san) {
                std::string move = refereeMoveFromSan(board, san);
                ASSERT_NE(move, "") << "[" << line << "]: " << san << " is no legal move here";
                ASSERT_TRUE(refereePlay(board, move));
                if (first.empty()) first = move;
            }
            if (isThinking) firstMoves[std::stoi(m[1])].push_back(first);
        }
        EXPECT_GT(lines, 10);
        // Three lines a depth, each of its own move (the last ones may come
        // again after the analysis ends).
        std::set<std::string> atFive(firstMoves[5].begin(), firstMoves[5].end());
        EXPECT_EQ(atFive.size(), 3u) << p.output().substr(from, pong - from);
    }
    p.send("quit\n");
    ProgramResult r = p.finish();
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
