// Console sessions on the real programs: engine replies, announced results,
// the board editor, loading positions, and the same bytes from both builds.
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <dirent.h>

#include "support/engines.h"
#include "support/runner.h"

namespace {

// Two tests compare this text exactly and the help test uses its length to find the first answer,
// so a changed banner shifts all three.
std::string sessionStart() { return std::string(engineBanner) + smallTableLines; }

TEST(Console, EngineRepliesWithItsMoveAndSummary) {
    for (const EngineProgram& engine : enginePrograms()) {
        ScratchDir dir;
        ProgramResult r = runSession(engine, dir.path, "e2e4\nquit\n");
        EXPECT_EQ(r.exitCode, 0);
        std::smatch m;
        // Group 1 is the main line and group 2 the move played. The plus after the blank before
        // the score is a quantifier, so it admits padding, not a plus sign. Moves have four
        // characters and no promotion letter, which fits a game's first reply. The closing $ ties
        // the match to the end of the output.
        const std::regex tail(
            "\n\nd: \\d+ s: +-?\\d+\\.\\d\\d nps: \\d+ c: ((?:(?:[a-h][1-8]){2} )+)\n"
            "\nMy move ((?:[a-h][1-8]){2})\nBlanc \\(2\\): \n$");
        ASSERT_TRUE(std::regex_search(r.out, m, tail)) << engine.name << "\n" << r.out;
        std::string move = m[2];
        EXPECT_EQ(std::string(m[1]).substr(0, 4), move);   // the line starts with the move played
        std::string log = readFile(dir.file("game.001"));
        // The items are built as std::string because the braced list needs a single element type.
        // A leading line end makes a text match only at the start of a log line.
        for (std::string line : {"My move: " + move + "\n", std::string("\nd: "), std::string("Transposition hits: "),
                                 std::string("\nRefutation: "), std::string("\nnps: "), std::string("\neps: "),
                                 std::string("\npvsresearch: ")})
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        // The board is logged before the search, after the user's move.
        EXPECT_NE(log.find(" 0  0  0  0  1  0  0  0 \n 0  0  0  0  0  0  0  0 \n 1  1  1  1  0  1  1  1 \n"
                           " 4  2  3  5  6  3  2  4 \n\n"),
                  std::string::npos);
    }
}

TEST(Console, PromotionsCarryTheirLetter) {
    // White's only legal moves are the four promotions of the b-pawn.
    for (const EngineProgram& engine : enginePrograms()) {
        ScratchDir dir;
        // The knight on f3 covers g1 and h2 and the king on f1 covers g2, so the white king on h1
        // is not in check but cannot move. With a8 and c8 empty the pawn can only go straight to
        // b8.
        writeFile(dir.file("promotion.fen"), "8/1P6/8/8/8/5n2/8/5k1K w - - 0 1\n");
        ProgramResult console = runSession(engine, dir.path, "loadpos\npromotion.fen\ngo\nquit\n");
        EXPECT_TRUE(std::regex_search(console.out, std::regex("c: b7b8[qrbn] .*\n\nMy move b7b8[qrbn]\n")))
            << console.out;
        // After xboard the reply has another form: the thinking line starts with four numbers, of
        // which just the second may be negative, and the move follows on a move line instead of My
        // move.
        ProgramResult xboard = runSession(engine, dir.path, "xboard\nloadpos\npromotion.fen\ngo\nquit\n");
        EXPECT_TRUE(std::regex_search(xboard.out, std::regex("\\d+ -?\\d+ \\d+ \\d+ b7b8[qrbn] .*\n"
                                                             "tellics whisper .*\nmove b7b8[qrbn]\n")))
            << xboard.out;
    }
}

// One short game and the text its end must produce. The expected text runs on into the next
// prompt, so it also pins that turn and move number go on after a result: a1a8 mates at Blanc (1)
// and the prompt becomes Noir (1). In force mode the move itself is printed too, as in Noir (2):
// d8h4.
struct Announcement {
    const char* fen;        // loaded first when set
    const char* moves;
    const char* expected;   // stands in standard output
};

// Results announced by the reply step before any search: mates, stalemate
// and draws, in console mode and in force mode.
const Announcement announcements[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w", "a1a8\n", "Blanc (1): 1-0 {White mates}\nNoir (1): "},
    {nullptr, "force\nf2f3\ne7e5\ng2g4\nd8h4\n", "Noir (2): d8h4\n0-1 {Black mates}\nBlanc (3): "},
    {"7k/8/6K1/8/8/8/8/5Q2 w", "f1f7\n", "Blanc (1): 1/2-1/2 {Stalemate}\nNoir (1): "},
    {"4k3/8/8/8/8/8/3p4/4K3 w", "e1d2\n", "Blanc (1): 1/2-1/2\n\nNoir (1): "},
    {"4kb2/8/8/8/8/8/8/2B1K3 b", "e8e7\n", "Noir (1): 1/2-1/2\n\nBlanc (1): "},
    {nullptr, "force\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\nf6g8\n",
     "Noir (4): f6g8\n1/2-1/2\n\nBlanc (5): "},
};

// The first case becomes loadpos, position.fen, a1a8 and quit, one per line. The name must match
// the file that the test writes.
std::string announcementInput(const Announcement& a) {
    return std::string(a.fen ? "loadpos\nposition.fen\n" : "") + a.moves + "quit\n";
}

TEST(Console, ResultsAreAnnounced) {
    for (const EngineProgram& engine : enginePrograms()) {
        for (const Announcement& a : announcements) {
            ScratchDir dir;
            if (a.fen) writeFile(dir.file("position.fen"), a.fen);
            ProgramResult r = runSession(engine, dir.path, announcementInput(a));
            EXPECT_NE(r.out.find(a.expected), std::string::npos) << engine.name << "\n" << r.out;
            EXPECT_EQ(r.exitCode, 0);
            // Nothing was searched.
            EXPECT_EQ(r.out.find("My move"), std::string::npos);
        }
    }
}

// " %2d " per square from a8 to h1, a line end after every eighth.
std::string boardText(std::initializer_list<std::pair<int, int>> men) {
    // Squares count from a8 = 0 along each rank down to h1 = 63, so e1 is 7 x 8 + 4 = 60. Men are
    // 1 to 6 for pawn, knight, bishop, rook, queen and king, negative for Black; squares not named
    // stay 0.
    int board[64] = {0};
    for (auto& m : men) board[m.first] = m.second;
    std::string text;
    for (int s = 0; s < 64; s++) {
        char cell[8];
        snprintf(cell, sizeof cell, " %2d ", board[s]);
        text += cell;
        if (s % 8 == 7) text += "\n";
    }
    return text;
}

TEST(Console, EditorExample) {
    for (const EngineProgram& engine : enginePrograms()) {
        ScratchDir dir;
        // The # clears the board, men placed before c are White's and those after it Black's, and
        // the dot leaves the editor.
        ProgramResult r = runSession(engine, dir.path, "edit\n#\nKe1\nc\nKe8\nQd8\n.\nboard\neval\nquit\n");
        std::string prompts;
        // One prompt for each of the seven input lines from edit to the dot, none of which prints
        // an answer of its own.
        for (int i = 0; i < 7; i++) prompts += "Blanc (1): \n";
        std::smatch m;
        std::string expectedStart = sessionStart() + prompts + "Blanc (1): " +
                                    boardText({{60, 6}, {4, -6}, {3, -5}}) + "\nBlanc (1): score = ";
        EXPECT_EQ(r.out.substr(0, expectedStart.size()), expectedStart) << r.out;
        ASSERT_TRUE(std::regex_search(r.out, m, std::regex("score = (-?\\d+)\n\nBlanc \\(1\\): \n$"))) << r.out;
        EXPECT_LT(std::stoi(m[1]), -500);   // Black is a queen up
        std::string log = readFile(dir.file("game.001"));
        EXPECT_NE(log.find("Edit command: Qd8\n"), std::string::npos);
        EXPECT_NE(log.find("score = " + std::string(m[1]) + "\n"), std::string::npos);
    }
}

TEST(Console, LoadingPositions) {
    for (const EngineProgram& engine : enginePrograms()) {
        ScratchDir dir;
        writeFile(dir.file("start.fen"), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\n");
        writeFile(dir.file("kings.fen"), "8/8/8/4k3/8/8/8/4K3 w\n");
        // Differs from kings.fen only in the side to move, so the refusal must come from that
        // field.
        writeFile(dir.file("bad.fen"), "8/8/8/4k3/8/8/8/4K3 x\n");
        // The file name may follow loadpos on its line, with a further command behind it, or stand
        // on the next line. The prompt turns to Noir after start.fen because that FEN has Black to
        // move.
        ProgramResult r = runSession(engine, dir.path,
                                     "loadpos start.fen board\n"
                                     "loadpos\nkings.fen\nboard\n"
                                     "loadpos bad.fen board\n"
                                     "loadpos missing.fen\nquit\n");
        std::string startBoard;
        {
            const int back[8] = {4, 2, 3, 5, 6, 3, 2, 4};
            int b[64] = {0};
            for (int f = 0; f < 8; f++) {
                b[f] = -back[f];
                b[8 + f] = -1;
                b[48 + f] = 1;
                b[56 + f] = back[f];
            }
            for (int s = 0; s < 64; s++) {
                char cell[8];
                snprintf(cell, sizeof cell, " %2d ", b[s]);
                startBoard += cell;
                if (s % 8 == 7) startBoard += "\n";
            }
        }
        std::string kings = boardText({{28, -6}, {60, 6}});
        // The whole output is compared, so nothing extra may be printed. Both failed loads keep
        // the former position: board shows the kings again after bad.fen, and the prompt is still
        // Blanc (1) after missing.fen.
        EXPECT_EQ(r.out, sessionStart() +
                             "Blanc (1): Entrez le nom de fichier: Chargement ok.\n"
                             "Noir (1): " + startBoard + "\n"
                             "Noir (1): Entrez le nom de fichier: Chargement ok.\n"
                             "Blanc (1): " + kings + "\n"
                             "Blanc (1): Entrez le nom de fichier: Chargement pas reussi.\n"
                             "Blanc (1): " + kings + "\n"
                             "Blanc (1): Entrez le nom de fichier: Chargement pas reussi.\n"
                             "Blanc (1): \n")
            << engine.name;
    }
}

// A session that never searches: its standard output and its debug logs
// must be the same bytes from both builds.
TEST(Console, BothBuildsAgreeByteForByte) {
    std::vector<EngineProgram> engines = enginePrograms();
    if (engines.size() < 2) GTEST_SKIP() << "orvek32 is not built";
    // The session must not let the engine think, since a search reports speeds that change from
    // run to run. That is why force comes before each series of game moves; a command added here
    // has to respect this.
    std::string session =
        "board\neval\nforce\ne2e4\nc7c5\ng1f3\nd7d6\nd2d4\nc5d4\nf3d4\ng8f6\nb1c3\na7a6\neval\n"
        "undo\nundo\neval\nboard\nwhite\nblack\nlevel 40 5 0\ntime 4500\notim 4400\nname Tester\n"
        "rating 2000 1900\nresult 1-0 {done}\nxboard\nprotover 2\naccepted\ndone\nhard\neasy\npost\nnopost\n"
        "nowhisper\ndowhisper\nrandom\ncomputer\nnew\nforce\nf2f3\ne7e5\ng2g4\nd8h4\nundo\n"
        "edit\n#\nKe1\nRa1\nRh1\nc\nKe8\nPd4\nNb8\n.\nwhite\nboard\neval\ne1g1\n"
        "loadpos\nposition.fen\neval\nforce\ne1d2\nnew\nforce\n";
    for (int i = 0; i < 3; i++) session += "g1f3\ng8f6\nf3g1\nf6g8\n";
    session += "e2e5\ne2\nundo\neval\nquit\n";
    std::vector<std::string> outputs, logs;
    for (const EngineProgram& engine : engines) {
        ScratchDir dir;
        writeFile(dir.file("position.fen"), "4k3/8/8/8/8/8/3p4/4K3 w\n");
        ProgramResult r = runSession(engine, dir.path, session);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.find("My move"), std::string::npos);
        EXPECT_EQ(r.out.find("\nmove "), std::string::npos);
        outputs.push_back(r.out);
        std::string allLogs;
        for (const char* name : {"game.001", "game.002"}) allLogs += name + std::string(":\n") + readFile(dir.file(name));
        logs.push_back(allLogs);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_EQ(logs[0], logs[1]);
    // Two builds that both stopped early could still agree, so the mate and a draw must really
    // have been reached.
    EXPECT_NE(outputs[0].find("0-1 {Black mates}"), std::string::npos);
    EXPECT_NE(outputs[0].find("1/2-1/2\n"), std::string::npos);
}

TEST(Console, LongGameReachesTheHistoryLimit) {
    // Knight moves back and forth in force mode: draws by repetition and by
    // the fifty-move rule are announced on the way; past the history's
    // capacity moves are refused, and nothing breaks.
    const char* dance[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string session = "force\n";
    // 1040 moves are 260 rounds of the dance. The history takes 1036 of them, which brings the
    // game to Blanc (519), and the last four are refused.
    for (int ply = 0; ply < 1040; ply++) session += std::string(dance[ply % 4]) + "\n";
    // The take-back removes ply 1036, Black's f6g8 of move 518, so the same move fits again at
    // Noir (518).
    session += "undo\nf6g8\nquit\n";
    std::vector<std::string> outputs;
    for (const EngineProgram& engine : enginePrograms()) {
        ScratchDir dir;
        ProgramResult r = runSession(engine, dir.path, session);
        EXPECT_EQ(r.exitCode, 0) << engine.name;
        EXPECT_EQ(r.termSignal, 0);
        // Four refusals at the limit, then the take-back makes room for one move.
        EXPECT_EQ(countOccurrences(r.out, "Illegal move (game too long): "), 4) << engine.name;
        EXPECT_NE(r.out.find("Illegal move (game too long): f6g8\nBlanc (519): 1/2-1/2\n\nNoir (518): f6g8\n1/2-1/2\n"),
                  std::string::npos);
        // After each of the plies 8 to 1036 the position has stood at least three times, so about
        // 1029 draws are due; 900 leaves a margin.
        EXPECT_GT(countOccurrences(r.out, "1/2-1/2\n"), 900);
        outputs.push_back(r.out);
    }
    if (outputs.size() == 2) {
        EXPECT_EQ(outputs[0], outputs[1]);
    }
}

TEST(Console, BrokenPositionsAreRefused) {
    for (const EngineProgram& engine : enginePrograms()) {
        ScratchDir dir;
        writeFile(dir.file("noking.fen"), "8/8/8/8/8/8/8/4K3 w\n");
        // The editor leaves a white pawn on a8, and the refusal comes when the position is used:
        // e1e2 would be a normal king step, yet both it and go are answered with the illegal
        // position, and the turn stays at Blanc (1).
        ProgramResult r = runSession(engine, dir.path,
                                     "loadpos noking.fen\nedit\n#\nKe1\nPa8\nc\nKe8\n.\ne1e2\ngo\nquit\n");
        EXPECT_NE(r.out.find("Chargement pas reussi.\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Blanc (1): Illegal move (illegal position): e1e2\nBlanc (1): tellics set 1 "),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("Hello from Orvek v2.2.2 ZK\nIllegal position\nBlanc (1): \n"), std::string::npos)
            << r.out;
        EXPECT_EQ(r.exitCode, 0);
    }
}

TEST(Console, HelpListsTheCommandsAndChangesNothing) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        ProgramResult r = runSession(engine, dir.path, "help\nforce\ne2e4\nxboard\nhelp\nquit\n");
        EXPECT_EQ(r.exitCode, 0);
        size_t begin = sessionStart().size() + std::string("Blanc (1): ").size();
        // The help, the empty line of a command, and still White's first move.
        size_t end = r.out.find("\n\nBlanc (1): ", begin);
        ASSERT_NE(end, std::string::npos) << r.out;
        std::string help = r.out.substr(begin, end + 1 - begin);
        // The word boundaries keep a name from being found inside a longer one, such as go in good
        // or board in xboard.
        for (const char* word : {"e2e4", "e1g1", "e7e8q", "new", "undo", "remove", "force", "go", "white", "black",
                                 "level", "board", "eval", "edit", "loadpos", "analyze", "exit", "createbook",
                                 "help", "quit"})
            EXPECT_TRUE(std::regex_search(help, std::regex(std::string("\\b") + word + "\\b"))) << word << "\n" << help;
        EXPECT_NE(r.out.find("Blanc (1): e2e4\n\nNoir (1): "), std::string::npos) << r.out;
        // Under a GUI the word stays what it always was there: no move.
        EXPECT_NE(r.out.find("feature done=0\n\nIllegal move (parsing): help\n\n"), std::string::npos) << r.out;
    }
}

}  // namespace
