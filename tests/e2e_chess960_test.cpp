// Chess960 through the real programs of both word sizes: the tool's perft
// on published counts and its castling lines, and UCI dialogues with
// UCI_Chess960 (castling as the king taking its rook, in and out; refused
// castles; Shredder-FEN and X-FEN; no book move). Every move an engine
// answers is checked by the tests' referee.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/engines.h"
#include "support/referee.h"
#include "support/runner.h"

namespace {

ProgramResult runTool(const std::string& program, const std::vector<std::string>& args) {
    static ScratchDir scratch;
    ProgramRun run;
    run.program = program;
    run.args = args;
    run.workDir = scratch.path;
    return runProgram(run);
}

std::string lineStarting(const std::string& out, const std::string& prefix, bool last = true) {
    std::string found;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = out.substr(start, end - start);
        if (line.rfind(prefix, 0) == 0) {
            found = line;
            if (!last) break;
        }
    }
    return found;
}

std::string bestMove(const std::string& out) {
    std::string line = lineStarting(out, "bestmove ");
    return line.empty() ? "" : line.substr(9, line.find(' ', 9) == std::string::npos ? std::string::npos
                                                                                    : line.find(' ', 9) - 9);
}

// A sample of the published table (tests/data/chess960_perft.epd) at depth
// 4; the whole table runs at depth 5 in board_chess960_test.
TEST(Chess960Tool, PerftCountsInBothWordSizes) {
    std::ifstream in(std::string(ORVEK_SOURCE_DIR) + "/tests/data/chess960_perft.epd");
    std::vector<std::pair<std::string, std::string>> sample;
    int n = 0;
    for (std::string line; std::getline(in, line); n++) {
        size_t d4 = line.find(" ;D4 ");
        if (n % 40 == 0 && d4 != std::string::npos)
            sample.push_back({line.substr(0, d4), line.substr(d4 + 5, line.find(' ', d4 + 5) - d4 - 5)});
    }
    ASSERT_GE(sample.size(), 6u);
    for (const std::string& tool : toolPrograms()) {
        for (const auto& c : sample) {
            ProgramResult r = runTool(tool, {"perft", "--chess960", "4", c.first});
            EXPECT_EQ(r.exitCode, 0) << tool << " " << c.first << r.err;
            EXPECT_NE(r.out.find("\nnodes " + c.second + "\n"), std::string::npos) << tool << " " << c.first;
        }
    }
}

TEST(Chess960Tool, CastlingLinesAreKingTakesRook) {
    for (const std::string& tool : toolPrograms()) {
        ProgramResult r = runTool(tool, {"perft", "--chess960", "1", "1r2k1r1/8/8/8/8/8/8/4K3 b bg - 0 1"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(("\n" + r.out).find("\ne8g8: 1\n"), std::string::npos) << r.out;
        EXPECT_NE(("\n" + r.out).find("\ne8b8: 1\n"), std::string::npos) << r.out;
        // The standard start under Chess960 rules: same counts.
        r = runTool(tool, {"perft", "--chess960", "3", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1"});
        EXPECT_NE(r.out.find("\nnodes 8902\n"), std::string::npos) << r.out;
        // Without the option a Shredder-FEN field is refused.
        r = runTool(tool, {"perft", "1", "1r2k1r1/8/8/8/8/8/8/4K3 b bg - 0 1"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("bad castling field"), std::string::npos) << r.err;
    }
}

// A UCI session with UCI_Chess960 on.
struct Session {
    Session(const EngineProgram& engine, const std::string& dir, const std::string& home = "")
        : program(makeRun(engine, dir, home)) {
        program.send("uci\nsetoption name UCI_Chess960 value true\n");
        EXPECT_NE(program.waitForOutput("uciok\n"), std::string::npos) << program.output();
    }
    static ProgramRun makeRun(const EngineProgram& engine, const std::string& dir, const std::string& home) {
        ProgramRun run = engineRun(engine, dir);
        if (!home.empty()) run.env.push_back({"ORVEKHOME", home});
        return run;
    }
    // The output of the lines up to the next "readyok" or complete bestmove.
    std::string answer(const std::string& lines, const std::string& until) {
        size_t from = program.output().size();
        program.send(lines);
        size_t at = program.waitForOutput(until, from, 60000);
        if (at == std::string::npos) return "";
        size_t end = program.waitForOutput("\n", at, 60000);
        return end == std::string::npos ? "" : program.output().substr(from, end + 1 - from);
    }
    std::string search(const std::string& lines) { return answer(lines, "bestmove "); }
    std::string ready(const std::string& lines) { return answer(lines + "isready\n", "readyok"); }
    int quit() {
        program.send("quit\n");
        return program.finish().exitCode;
    }
    InteractiveProgram program;
};

// The referee's verdict on the engine's answer in a Chess960 position.
void expectLegal(const std::string& fen, const std::vector<std::string>& moves, const std::string& answer) {
    RefereeBoard board;
    ASSERT_TRUE(refereeFromFen(fen, board, true)) << fen;
    for (const std::string& m : moves) ASSERT_TRUE(refereePlay(board, m)) << fen << " " << m;
    EXPECT_TRUE(refereePlay(board, answer)) << fen << ": " << answer;
}

const std::string mateByCastling = "4rkr1/4p1p1/8/8/8/8/8/6KR w H - 0 1";   // only g1h1 mates

TEST(Chess960Uci, CastlingIsWrittenAndReadAsKingTakesRook) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        Session uci(engine, dir.path);
        // Out: the mate is the castling, in the king-takes-rook form, in X-FEN as in Shredder-FEN.
        for (const char* rights : {"H", "K"}) {
            std::string fen = "4rkr1/4p1p1/8/8/8/8/8/6KR w " + std::string(rights) + " - 0 1";
            std::string out = uci.search("position fen " + fen + "\ngo depth 3\n");
            EXPECT_EQ(bestMove(out), "g1h1") << out;
            EXPECT_NE(lineStarting(out, "info depth").find("score mate 1 "), std::string::npos) << out;
            EXPECT_NE(lineStarting(out, "info depth").find(" pv g1h1"), std::string::npos) << out;
        }
        // In: after it Black is mated.
        std::string out = uci.search("position fen " + mateByCastling + " moves g1h1\ngo depth 2\n");
        EXPECT_EQ(out.find("info string"), std::string::npos) << out;
        EXPECT_EQ(bestMove(out), "0000") << out;
        // The standard start stays the standard start, its castling the
        // king taking the rook; searchmoves takes the same form.
        std::string italian = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6";
        out = uci.search(italian + "\ngo depth 2 searchmoves e1h1\n");
        EXPECT_EQ(bestMove(out), "e1h1") << out;
        out = uci.search(italian + " e1h1\ngo depth 3\n");
        EXPECT_EQ(out.find("info string"), std::string::npos) << out;
        RefereeBoard board = refereeStart();
        board.chess960 = true;
        for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1h1"}) ASSERT_TRUE(refereePlay(board, m));
        EXPECT_TRUE(refereePlay(board, bestMove(out))) << out;
        EXPECT_EQ(uci.quit(), 0);
    }
}

TEST(Chess960Uci, IllegalCastlesAreRefused) {
    struct Case {
        std::string position;
        std::string reason;
    };
    const Case cases[] = {
        // The king's own move is no castling under Chess960 rules.
        {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1", "Illegal move: e1g1"},
        // Out of check, through an attacked square, without the right.
        {"fen 1k6/8/8/8/4r3/8/8/4K2R w K - 0 1 moves e1h1", "Illegal move: e1h1"},
        {"fen 1k6/8/8/8/5r2/8/8/4K2R w K - 0 1 moves e1h1", "Illegal move: e1h1"},
        {"fen 4rkr1/4p1p1/8/8/8/8/8/6KR w - - 0 1 moves g1h1", "Illegal move: g1h1"},
        // The rook on b1 hides the a1 rook's attack on the king's square.
        {"fen 7k/8/8/8/8/8/8/rRK5 w B - 0 1 moves c1b1", "Illegal move: c1b1"},
        // A man on the rook's way.
        {"fen 1k6/8/8/8/8/8/8/RK1N4 w A - 0 1 moves b1a1", "Illegal move: b1a1"},
        // Castling field errors.
        {"fen bqnbrnkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRNKR w HHhe - 0 1", "bad FEN: castling right listed twice"},
        {"fen bqnbrnkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRNKR w GHhe - 0 1", "bad FEN: castling rook on the king's file"},
    };
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        Session uci(engine, dir.path);
        for (const Case& c : cases) {
            std::string out = uci.ready("position " + c.position + "\n");
            EXPECT_EQ(out.rfind("info string position refused (" + c.reason, 0), 0u) << c.position << "\n" << out;
        }
        // Switched off, the king-takes-rook form is refused and the king's own move castles.
        std::string out = uci.ready("setoption name UCI_Chess960 value false\nposition startpos moves e2e4 e7e5 g1f3 "
                                    "b8c6 f1c4 g8f6 e1h1\n");
        EXPECT_EQ(out.rfind("info string position refused (Illegal move (parsing): e1h1", 0), 0u) << out;
        out = uci.ready("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1\n");
        EXPECT_EQ(out, "readyok\n");
        out = uci.ready("setoption name UCI_Chess960 value maybe\n");
        EXPECT_EQ(out, "info string UCI_Chess960 must be true or false, not 'maybe'\nreadyok\n");
        EXPECT_EQ(uci.quit(), 0);
    }
}

TEST(Chess960Uci, ShredderAndXFenAreOnePosition) {
    const std::string placement = "bqnbrnkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRNKR w ";
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        std::string lines[2];
        int i = 0;
        for (const char* rights : {"HEhe", "KQkq"}) {
            ScratchDir dir;
            Session uci(engine, dir.path);
            std::string out = uci.search("position fen " + placement + rights + " - 0 1\ngo depth 4\n");
            EXPECT_EQ(out.find("info string"), std::string::npos) << out;
            std::string last = lineStarting(out, "info depth");
            // Without time and speed, which vary.
            lines[i++] = std::regex_replace(last, std::regex(" (time|nps) \\d+"), "");
            expectLegal(placement + rights + " - 0 1", {}, bestMove(out));
            EXPECT_EQ(uci.quit(), 0);
        }
        EXPECT_FALSE(lines[0].empty());
        EXPECT_EQ(lines[0], lines[1]);
    }
}

TEST(Chess960Uci, NoBookMoveInChess960) {
    const std::string home = ORVEK_BINARY_DIR;
    ASSERT_TRUE(fileExists(home + "/book.bin"));
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        Session uci(engine, dir.path, home);
        std::string out = uci.search("position startpos moves e2e4\ngo wtime 3000 btime 3000\n");
        EXPECT_EQ(out.find("book move"), std::string::npos) << out;
        EXPECT_NE(lineStarting(out, "info depth"), "") << out;
        out = uci.search("setoption name UCI_Chess960 value false\nposition startpos moves e2e4\n"
                         "go wtime 3000 btime 3000\n");
        EXPECT_NE(out.find("book move"), std::string::npos) << out;
        EXPECT_EQ(uci.quit(), 0);
    }
}

}  // namespace
