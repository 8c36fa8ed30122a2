// xboard-protocol sessions on the real programs: a GUI's command sequence,
// the engine's move lines, book moves, and input that arrives while the
// engine searches.
#include <gtest/gtest.h>
#include <regex>
#include <string>

#include "support/engines.h"
#include "support/referee.h"
#include "support/runner.h"

namespace {

// Walks through a session's output: each step must match right where the
// previous one ended.
class OutputReader {
public:
    explicit OutputReader(const std::string& text) : text_(text) {}
    void literal(const std::string& expected) {
        ASSERT_EQ(text_.compare(at_, expected.size(), expected), 0)
            << "expected [" << expected << "] at " << at_ << " in:\n" << text_.substr(at_, 400);
        at_ += expected.size();
    }
    // Matches a regular expression at the current place; returns its groups.
    std::smatch pattern(const std::string& expression) {
        std::smatch m;
        auto begin = text_.cbegin() + (long)at_;
        bool found = std::regex_search(begin, text_.cend(), m, std::regex(expression),
                                       std::regex_constants::match_continuous);
        EXPECT_TRUE(found) << "expected /" << expression << "/ at " << at_ << " in:\n" << text_.substr(at_, 600);
        if (found) at_ += (size_t)m.length(0);
        return m;
    }
    bool atEnd() const { return at_ == text_.size(); }

private:
    const std::string& text_;
    size_t at_ = 0;
};

const std::string pv = "((?:(?:[a-h][1-8]){2}[qrbn]? )+)";
const std::string thinkingLine = "\\d+ -?\\d+ \\d+ \\d+ (?:(?:[a-h][1-8]){2}[qrbn]? )+\n";
const std::string failLine = "\\d+ -?\\d+ \\d+ \\d+ (?:[a-h][1-8]){2}[qrbn]?[!?]\n";
// The summary line of an engine move: depth, score, time, nodes, best line.
const std::string summary = "(\\d+) (-?\\d+) (\\d+) (\\d+) " + pv + "\n";
const std::string whisper = "tellics whisper ply=(\\d+); eval= *-?\\d+\\.\\d\\d; nps=\\d+k\n";
const std::string moveLine = "move ((?:[a-h][1-8]){2}[qrbn]?)\n";

TEST(Xboard, GuiSession) {
    const std::string session =
        "xboard\nprotover 2\naccepted myname\naccepted done\nrejected ping\nnew\nrandom\nlevel 40 5 0\npost\nhard\ntime 100\notim 100\n"
        "e2e4\n"
        "force\nundo\nundo\ne2e4\ne7e5\n"
        "go\n"
        "nowhisper\nblack\nhint\n"
        "nopost\nundo\n"
        "easy\nresult 1-0 {Orvek resigns}\n"
        "new\nanalyze\ne2e4\n.\nexit\nquit\n";
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        ProgramResult r = runSession(engine, dir.path, session);
        EXPECT_EQ(r.exitCode, 0);
        OutputReader out(r.out);
        out.literal(std::string(engineBanner) + smallTableLines + "Blanc (1): feature done=0\n\n");
        out.literal("\nfeature myname=\"Orvek 2.2.2 by Dalquen\"\nfeature done=1\n\n");
        out.literal("\n\n\n\n\n\n\n");               // accepted x2, rejected, new random level post
        out.literal("(no pondering)\n\n");           // hard
        out.literal("\n\n");                         // time otim

        // The reply to e2e4: thinking, summary, whisper of the same depth, move.
        std::smatch m = out.pattern("(?:(?:" + thinkingLine + ")|(?:" + failLine + "))*" + summary + whisper + moveLine);
        if (!m.empty()) {
            EXPECT_EQ(m[1], m[6]);                       // whisper depth = summary depth
            EXPECT_EQ(std::string(m[5]).substr(0, 4), m[7]);   // the move heads the line
        }

        out.literal("\n\n\n");                       // force undo undo: nothing but empty lines
        out.literal("e2e4\n\ne7e5\n\n");             // echoed moves
        out.literal("tellics set 1 Orvek v2.2.2 ZK\ntellics say Hello from Orvek v2.2.2 ZK\n");
        out.pattern("(?:(?:" + thinkingLine + ")|(?:" + failLine + "))*" + summary + whisper + moveLine);

        out.literal("\n\n");                         // nowhisper black
        out.pattern("(?:(?:" + thinkingLine + ")|(?:" + failLine + "))*" + summary + moveLine);   // hint: no whisper

        out.literal("\n");                           // nopost
        out.pattern("(?:" + failLine + ")*" + summary + moveLine);   // undo: the engine moves again, no thinking

        out.literal("(no pondering)\n\n\n");         // easy result
        out.literal("\n\n");                         // new analyze
        // "analyze" analyses the start position at once, until e2e4 arrives.
        std::smatch started = out.pattern("((?:[^\n]*\n)*?)e2e4\n");
        std::string first = started.empty() ? "" : std::string(started[1]);
        // (a search of the 20 moves from its start; "nopost" keeps its thinking quiet)
        EXPECT_TRUE(std::regex_search(first, std::regex("^stat01: \\d+ 0 1 19 20\n"))) << first;
        // Analysis: progress and thinking lines, one status line for ".",
        // no move line; then the answers to exit and quit.
        std::smatch analysis = out.pattern("((?:[^\n]*\n)*?)\n\n$");
        std::string lines = analysis.empty() ? "" : std::string(analysis[1]);
        EXPECT_NE(lines.find("stat01: "), std::string::npos);
        std::regex status("(^|\n)\\d+ -?\\d+ \\d+ \\d+ (?:(?:[a-h][1-8]){2} )+\n");
        EXPECT_EQ(std::distance(std::sregex_iterator(lines.begin(), lines.end(), status), std::sregex_iterator()), 1)
            << lines;
        EXPECT_EQ(lines.find("move "), std::string::npos);
        EXPECT_TRUE(out.atEnd());

        std::string log = readFile(dir.file("game.002"));
        EXPECT_EQ(log.rfind("Demarrage.\n", 0), 0u);
        EXPECT_NE(log.find("\nMove - "), std::string::npos);
        EXPECT_NE(log.find("Interrompu pour: .\n"), std::string::npos);
        EXPECT_NE(log.find("Interrompu pour: e\nAbort est a true\nentree: exit\nforce = 1\nExit.\nCommand: exit\n"),
                  std::string::npos)
            << log;
    }
}

TEST(Xboard, MatesAndDrawsInForceMode) {
    for (const EngineProgram& engine : enginePrograms()) {
        ScratchDir dir;
        ProgramResult r = runSession(engine, dir.path,
                                     "xboard\nnew\nforce\ne2e4\ne7e5\nf1c4\nb8c6\nd1h5\ng8f6\nh5f7\n"
                                     "new\nforce\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\nf6g8\nquit\n");
        EXPECT_NE(r.out.find("\nh5f7\n1-0 {White mates}\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\nf6g8\n1/2-1/2\n\n\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("\nmove "), std::string::npos);
    }
}

TEST(Xboard, BookMoves) {
    std::string games;
    for (int i = 0; i < 6; i++) games += "[]\n1. e4 e5 2. Nf3 Nc6 *\n";
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        writeFile(dir.file("games.pgn"), games);
        ProgramResult create = runSession(engine, dir.path, "createbook games.pgn\nquit\n");
        ASSERT_EQ(create.exitCode, 0);
        ASSERT_TRUE(fileExists(dir.file("book.bin")));
        ASSERT_TRUE(fileExists(dir.file("bookc.bin")));

        ProgramResult xboard = runSession(engine, dir.path, "xboard\nnew\ngo\ne7e5\nquit\n");
        EXPECT_EQ(xboard.err, "");
        EXPECT_TRUE(std::regex_search(xboard.out, std::regex("\n0 0 \\d+ 0 Book - e2e4: 100%\n"
                                                             "tellics whisper Book - e2e4: 100%\nmove e2e4\n"
                                                             "0 0 \\d+ 0 Book - g1f3: 100%\n"
                                                             "tellics whisper Book - g1f3: 100%\nmove g1f3\n")))
            << xboard.out;
        std::string log = readFile(dir.file("game.003"));
        EXPECT_NE(log.find("Book move - temps: "), std::string::npos) << log;

        ProgramResult console = runSession(engine, dir.path, "go\nquit\n");
        EXPECT_TRUE(std::regex_search(console.out, std::regex("\n\nd: 0 s: +1\\.00 nps: 0 c: \n\nMy move e2e4\n")))
            << console.out;
    }
}

// Lines of an analysis status answer: "depth score time nodes line".
bool hasStatusLineAfter(const std::string& out, size_t from) {
    static const std::regex status("\n\\d+ -?\\d+ \\d+ \\d+ (?:(?:[a-h][1-8]){2} )+\n");
    return from < out.size() && std::regex_search(out.begin() + (long)from, out.end(), status);
}

TEST(Xboard, StatusRequestWhileAnalysing) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        InteractiveProgram program(engineRun(engine, dir.path));
        program.send("xboard\nprotover 2\nnew\nanalyze\ne2e4\n");
        // The first analysis, of the start position, ends when e2e4 arrives.
        size_t moved = program.waitForOutput("\ne2e4\n");
        ASSERT_NE(moved, std::string::npos) << program.output();
        size_t searching = program.waitForOutput("stat01: ", moved);
        ASSERT_NE(searching, std::string::npos) << program.output();
        size_t asked = program.output().size();
        program.send(".\n");
        ASSERT_TRUE(program.waitUntil([&](const std::string& out) { return hasStatusLineAfter(out, asked - 1); }))
            << program.output().substr(asked);
        // The search goes on after answering.
        size_t answered = program.output().size();
        ASSERT_NE(program.waitForOutput("stat01: ", answered), std::string::npos);
        program.send("exit\n");
        program.send("quit\n");
        ProgramResult r = program.finish();
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.find("\nmove "), std::string::npos);
        EXPECT_EQ(r.out.substr(r.out.size() - 2), "\n\n");   // the answers to exit and quit
        std::string log = readFile(dir.file("game.001"));
        size_t status = log.find("Interrompu pour: .\n");
        size_t stop = log.find("Interrompu pour: e\nAbort est a true\nentree: exit\n");
        EXPECT_NE(status, std::string::npos) << log;
        EXPECT_NE(stop, std::string::npos) << log;
        EXPECT_LT(status, stop);
        EXPECT_EQ(log.find("Abort est a true", status), stop + 19);   // "." did not stop the search
    }
}

TEST(Xboard, InputEndsTheSearchAndIsReadNext) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        InteractiveProgram program(engineRun(engine, dir.path));
        // A long clock: only the input can end this search soon.
        program.send("xboard\nnew\nlevel 40 60 0\ntime 360000\nd2d4\n");
        ASSERT_TRUE(program.waitUntil([](const std::string& out) {
            return std::regex_search(out, std::regex("\n1 -?\\d+ \\d+ \\d+ [a-h]"));
        })) << program.output();
        program.send("force\n");
        ASSERT_NE(program.waitForOutput("\nmove "), std::string::npos) << program.output();
        program.send("e2e4\nquit\n");
        ProgramResult r = program.finish();
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(std::regex_search(r.out, std::regex("\nmove (?:[a-h][1-8]){2}\n\ne2e4\n\n\n$"))) << r.out;
        std::string log = readFile(dir.file("game.001"));
        EXPECT_NE(log.find("Interrompu pour: f\nAbort est a true\n"), std::string::npos) << log;
        EXPECT_NE(log.find("entree: force\nforce = 0\nCommand: force\n"), std::string::npos) << log;
    }
}

const std::string startBoard =
    " -4  -2  -3  -5  -6  -3  -2  -4 \n -1  -1  -1  -1  -1  -1  -1  -1 \n"
    "  0   0   0   0   0   0   0   0 \n  0   0   0   0   0   0   0   0 \n"
    "  0   0   0   0   0   0   0   0 \n  0   0   0   0   0   0   0   0 \n"
    "  1   1   1   1   1   1   1   1 \n  4   2   3   5   6   3   2   4 \n";

TEST(Xboard, RetractMoveTakesBackTwoPlies) {
    // Retract Move: the user's move and the engine's reply go, nothing is
    // searched, and the user plays another move. At fewer than two plies
    // "remove" takes back what there is.
    const std::string session =
        "xboard\nprotover 2\nnew\ne2e4\nremove\nboard\nd2d4\nremove\nremove\nboard\n"
        "force\ne2e4\nremove\nboard\nquit\n";
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        ProgramResult r = runSession(engine, dir.path, session);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.find("Illegal"), std::string::npos) << r.out;
        OutputReader out(r.out);
        out.pattern("(?:[^\n]*\n)*?feature done=1\n\n\n");   // up to protover and new
        out.pattern("(?:(?:" + thinkingLine + ")|(?:" + failLine + "))*" + summary + whisper + moveLine);
        out.literal("\n" + startBoard + "\n");                      // remove, board
        std::smatch reply =
            out.pattern("(?:(?:" + thinkingLine + ")|(?:" + failLine + "))*" + summary + whisper + moveLine);
        RefereeBoard board = refereeStart();
        ASSERT_TRUE(refereePlay(board, "d2d4"));
        if (!reply.empty()) {
            EXPECT_TRUE(refereePlay(board, reply[7])) << "not a reply to 1. d4: " << reply[7];
        }
        out.literal("\n\n" + startBoard + "\n");                   // remove, remove at ply 0, board
        out.literal("\ne2e4\n\n\n" + startBoard + "\n");           // force, e2e4, remove at ply 1, board
        out.literal("\n");                                          // quit
        EXPECT_TRUE(out.atEnd());
    }
}

TEST(Xboard, RefusedMoveLeavesNoEnPassantSquare) {
    // e2e4 is refused (the pawn is pinned); Black must not then take it
    // en passant, and the search must go as if it had never been typed.
    auto blackSearch = [](const EngineProgram& engine, const std::string& tokens) {
        ScratchDir dir;
        writeFile(dir.file("pinned.fen"), "k7/8/8/7b/3p4/8/4P3/3K4 w");
        ProgramResult r = runSession(engine, dir.path, "xboard\nloadpos\npinned.fen\n" + tokens + "black\ngo\nquit\n");
        EXPECT_EQ(r.exitCode, 0);
        size_t go = r.out.find("tellics say Hello");
        // The elapsed time is the only figure that may differ.
        std::string search = go == std::string::npos ? "" : r.out.substr(go);
        return std::regex_replace(search, std::regex("\n(\\d+ -?\\d+) \\d+ "), "\n$1 T ");
    };
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        std::string refused = blackSearch(engine, "e2e4\n");
        std::string fresh = blackSearch(engine, "");
        EXPECT_EQ(refused.find("move d4e3"), std::string::npos) << refused;
        EXPECT_NE(fresh.find("\nmove "), std::string::npos) << fresh;
        EXPECT_EQ(refused, fresh);
    }
}

}  // namespace
