// The command words: their effect on the front-end state, what they print
// and log, and how their arguments are read from the input.
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/bookdir.h"
#include "eval/eval.h"
#include "frontend/commands.h"
#include "frontend/state.h"
#include "platform/input.h"
#include "platform/log.h"
#include "support/frontend_harness.h"
#include "support/runner.h"

namespace {

// Returns the next word still waiting in the input, or "<end>" when none is left. Tests call it
// after a command to see how far that command read.
std::string nextToken() {
    char token[256];
    return readInputToken(token, sizeof token) ? token : "<end>";
}

class Commands : public ::testing::Test {
protected:
    void SetUp() override { prepareFrontEnd(); }
};

// The cases run in order on one state without a reset, so a flag is seen changing both ways:
// "nopost" then "post", and "exit" clearing the three flags that "analyze" has just set.
TEST_F(Commands, FlagCommands) {
    struct Case {
        const char* token;
        std::function<bool()> holds;
    };
    const Case cases[] = {
        {"xboard", [] { return frontEnd.xboardMode; }},
        {"force", [] { return frontEnd.force; }},
        {"nopost", [] { return !frontEnd.post; }},
        {"post", [] { return frontEnd.post; }},
        {"nowhisper", [] { return !frontEnd.whisper; }},
        {"dowhisper", [] { return frontEnd.whisper; }},
        {"black", [] { return sideToMove == Black && frontEnd.engineToMove; }},
        {"white", [] { return sideToMove == White && !frontEnd.engineToMove; }},
        {"analyze", [] { return frontEnd.analyzeMode && frontEnd.force && frontEnd.engineToMove; }},
        {"exit", [] { return !frontEnd.analyzeMode && !frontEnd.force && !frontEnd.engineToMove; }},
        {"edit", [] { return frontEnd.editMode && frontEnd.editColor; }},
    };
    for (const Case& c : cases) {
        // A leftover character is planted first, so the empty text checked below shows that the
        // command cleared the buffer itself.
        outputText[0] = 'x';
        EXPECT_TRUE(interpretCommand(c.token, outputText)) << c.token;
        EXPECT_STREQ(outputText, "") << c.token;
        EXPECT_TRUE(c.holds()) << c.token;
    }
}

// These words must be accepted and print nothing, or the interface on the other end of the pipe
// would read stray output.
TEST_F(Commands, SilentCommandsAreHandled) {
    for (const char* token : {"random", "accepted", "rejected", "done", "computer", "dowhisper", "nowhisper", "post"}) {
        std::string printed = captureStdout([&] { EXPECT_TRUE(interpretCommand(token, outputText)); });
        EXPECT_EQ(printed, "") << token;
    }
}

TEST_F(Commands, WordsThatAreNoCommands) {
    // Matched exactly and case-sensitively; unknown protocol words fall through.
    for (const char* token : {"Quit", "quit2", "ping", "st", "usermove", "setboard", "?", "undo", "e2e4"})
        EXPECT_FALSE(interpretCommand(token, outputText)) << token;
}

// The same word is refused or accepted depending on analyzeMode alone; outside analysis it falls
// through like an unknown word.
TEST_F(Commands, StatusRequestOnlyInAnalysisMode) {
    EXPECT_FALSE(interpretCommand(".", outputText));
    frontEnd.analyzeMode = true;
    EXPECT_TRUE(interpretCommand(".", outputText));
}

// The time is kept in hundredths of a second, so 5 minutes become 5 * 60 * 100 = 30000. The third
// argument is consumed but does not enter the time: 2 minutes with 12 give 12000. A move count of
// zero or below becomes 80, and negative minutes become 0. The huge number is cut to 357913
// minutes, the most whole minutes whose hundredths (2147478000) still fit a 32-bit int.
TEST_F(Commands, Level) {
    struct Case {
        const char* arguments;
        int movesPerControl;
        int time;
        const char* next;
    };
    const Case cases[] = {
        {"40 5 0 next", 40, 30000, "next"},
        {"0 5 0 next", 80, 30000, "next"},
        {"\n40\n2\n12\nnext", 40, 12000, "next"},   // arguments on the following lines
        {"40 0:30 0 next", 40, 0, "next"},          // minutes:seconds reads as its minutes
        {"1 1:30 5 next", 1, 6000, "next"},
        {"-3 -2 0 next", 80, 0, "next"},
        {"40 99999999999 0 next", 40, 357913 * 6000, "next"},
    };
    for (const Case& c : cases) {
        feedInput(c.arguments);
        EXPECT_TRUE(interpretCommand("level", outputText));
        EXPECT_EQ(frontEnd.movesPerControl, c.movesPerControl) << c.arguments;
        EXPECT_EQ(frontEnd.time, c.time) << c.arguments;
        // Finding "next" here shows that exactly three arguments were taken; with one too few or
        // too many, the following command would be misread.
        EXPECT_EQ(nextToken(), c.next) << c.arguments;
    }
}

TEST_F(Commands, ClockArguments) {
    feedInput("4500 otim 3300 time abc");
    EXPECT_TRUE(interpretCommand("time", outputText));
    EXPECT_EQ(frontEnd.time, 4500);
    EXPECT_EQ(nextToken(), "otim");
    EXPECT_TRUE(interpretCommand("otim", outputText));
    EXPECT_EQ(frontEnd.otime, 3300);
    EXPECT_EQ(nextToken(), "time");
    // A word where a number belongs leaves the clock alone and stays in the input.
    EXPECT_TRUE(interpretCommand("time", outputText));
    EXPECT_EQ(frontEnd.time, 4500);
    EXPECT_EQ(nextToken(), "abc");
    // The third entry comes from the call that met "abc": the command still logs, with the value
    // it kept.
    EXPECT_EQ(currentLog(), "time = 4500\notime = 3300\ntime = 4500\n");
}

// Input that ends before the argument must neither hang nor fail: the word still counts as
// handled, the clock keeps its value and the input stands at its end.
TEST_F(Commands, ArgumentMissingAtEndOfInput) {
    for (const char* token : {"time", "otim", "level", "name", "rating", "protover", "result", "loadpos"}) {
        feedInput("");
        int time = frontEnd.time;
        captureStdout([&] { EXPECT_TRUE(interpretCommand(token, outputText)) << token; });
        EXPECT_EQ(frontEnd.time, time) << token;
        EXPECT_TRUE(inputEnded()) << token;
    }
}

TEST_F(Commands, NameTakesOneWord) {
    feedInput("Fairy Max\n");
    EXPECT_TRUE(interpretCommand("name", outputText));
    EXPECT_EQ(nextToken(), "Max");
    EXPECT_EQ(currentLog(), "name = Fairy\n");
}

TEST_F(Commands, RatingLogsBothNumbers) {
    feedInput("2100 1850\n");
    EXPECT_TRUE(interpretCommand("rating", outputText));
    EXPECT_EQ(currentLog(), "my rating = 2100\nOpponent rating = 1850\n");
}

// The comment in braces contains spaces, so without dropping the whole line its words would be
// taken for commands. The next line must survive, hence "new".
TEST_F(Commands, ResultDiscardsTheRestOfTheLine) {
    feedInput(" 1-0 {White mates}\nnew\n");
    EXPECT_TRUE(interpretCommand("result", outputText));
    EXPECT_EQ(nextToken(), "new");
}

TEST_F(Commands, ProtocolVersionAnswersWithTheFeatures) {
    feedInput("2\n");
    std::string printed = captureStdout([] { EXPECT_TRUE(interpretCommand("protover", outputText)); });
    EXPECT_EQ(printed, "\nfeature myname=\"Orvek 2.2.2 by Dalquen\"\nfeature done=1\n");
    // The version is logged as a floating-point number, so "2" appears as 2.000000, and a blank
    // line follows the entry.
    EXPECT_EQ(currentLog(), "proto version: 2.000000\n\n");
}

TEST_F(Commands, PrintedAnswers) {
    struct Case {
        const char* token;
        const char* printed;
        const char* logged;
    };
    const Case cases[] = {
        {"xboard", "feature done=0\n", "Interface graphique: Winboard\n"},
        {"hard", "(no pondering)\n", ""},
        {"easy", "(no pondering)\n", ""},
        {"edit", "", "Edit.\n"},
        {"analyze", "", "Analyse.\n"},
        {"exit", "", "Exit.\n"},
        {"white", "", "Les blancs jouent.\n"},
        {"black", "", "Les noirs jouent.\n"},
    };
    for (const Case& c : cases) {
        // State and log start afresh for each case, because the log is compared whole and must
        // hold this command's entry alone.
        prepareFrontEnd();
        std::string printed = captureStdout([&] { EXPECT_TRUE(interpretCommand(c.token, outputText)); });
        EXPECT_EQ(printed, c.printed) << c.token;
        EXPECT_EQ(currentLog(), c.logged) << c.token;
    }
}

// "go" does its work yet returns false, so a caller cannot take false to mean that nothing
// happened. It switches to a new log file before writing its own entry, leaving the former game's
// log with its single line.
TEST_F(Commands, GoStartsANewLogAndIsNotHandled) {
    logLine("first game");
    // A copy is needed, since the command changes logFileName and the old file is read back below.
    std::string first = logFileName;
    frontEnd.force = true;
    std::string printed = captureStdout([] { EXPECT_FALSE(interpretCommand("go", outputText)); });
    EXPECT_EQ(printed, "tellics set 1 Orvek v2.2.2 ZK\ntellics say Hello from Orvek v2.2.2 ZK\n");
    EXPECT_NE(first, logFileName);
    EXPECT_EQ(currentLog(), "Demarrage.\n");
    EXPECT_EQ(readFile(first), "first game\n");
    EXPECT_TRUE(frontEnd.engineToMove);
    EXPECT_FALSE(frontEnd.force);
}

TEST_F(Commands, NewRestoresTheGameButKeepsTheSettings) {
    // The position and the flags are moved away from the starting state first, so a field that
    // "new" forgot to restore would show up below.
    setupFen("4k3/8/8/8/8/8/8/4K2R b - - 7 40");
    frontEnd.force = true;
    frontEnd.engineToMove = true;
    frontEnd.time = 100;
    frontEnd.otime = 200;
    frontEnd.post = false;
    frontEnd.xboardMode = true;
    frontEnd.analyzeMode = true;
    frontEnd.movesPerControl = 40;
    position.bookMissCount = 3;
    EXPECT_TRUE(interpretCommand("new", outputText));
    EXPECT_EQ(sideToMove, White);
    EXPECT_EQ(position.ply, 0);
    EXPECT_EQ(position.whiteMaterial, 4000);
    // Square 4 is e8, as squares count from a8, and Black's men are negative: the king is back at
    // home.
    EXPECT_EQ(position.board[4], -6);
    EXPECT_EQ(position.bookMissCount, 0);
    EXPECT_FALSE(frontEnd.force);
    EXPECT_FALSE(frontEnd.engineToMove);
    // Both clocks return to five minutes, 5 * 6000 hundredths, while movesPerControl keeps the 40
    // set above.
    EXPECT_EQ(frontEnd.time, 30000);
    EXPECT_EQ(frontEnd.otime, 30000);
    EXPECT_FALSE(frontEnd.post);
    EXPECT_TRUE(frontEnd.xboardMode);
    EXPECT_TRUE(frontEnd.analyzeMode);
    EXPECT_EQ(frontEnd.movesPerControl, 40);
}

TEST_F(Commands, BoardAndEvalOfAPosition) {
    setupFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    std::string board = captureStdout([] { EXPECT_TRUE(interpretCommand("board", outputText)); });
    std::string expected;
    for (int s = 0; s < 64; s++) {
        // Black's king on e8, a White pawn on e2 and White's king on e1; the other squares print
        // as 0.
        int v = s == 4 ? -6 : s == 52 ? 1 : s == 60 ? 6 : 0;
        // A cell is four characters wide, such as " -6 " or "  0 ", and the buffer leaves room to
        // spare.
        char cell[8];
        snprintf(cell, sizeof cell, " %2d ", v);
        expected += cell;
        if (s % 8 == 7) expected += "\n";
    }
    EXPECT_EQ(board, expected);
    std::string score = captureStdout([] { EXPECT_TRUE(interpretCommand("eval", outputText)); });
    EXPECT_EQ(score, "score = " + std::to_string(evaluate()) + "\n");
    EXPECT_EQ(currentLog(), "score = " + std::to_string(evaluate()) + "\n");
}

// The board is logged from the eighth rank down, a sign and a digit per square, with +0 for an
// empty one. The blank line at the end belongs to the expected text.
TEST_F(Commands, QuitLogsTheBoardAsOneEntry) {
    EXPECT_TRUE(interpretCommand("quit", outputText));
    EXPECT_EQ(currentLog(),
              "-4-2-3-5-6-3-2-4\n-1-1-1-1-1-1-1-1\n+0+0+0+0+0+0+0+0\n+0+0+0+0+0+0+0+0\n"
              "+0+0+0+0+0+0+0+0\n+0+0+0+0+0+0+0+0\n+1+1+1+1+1+1+1+1\n+4+2+3+5+6+3+2+4\n\n");
}

// The book reader leaves its last game on the board, its moves made from
// the first ply index on: the first move's en-passant square (e3) must not
// stay behind for Black's pawn on d4 to take.
TEST_F(Commands, CreatebookLeavesNoStaleEnPassantSquare) {
    writeFile("games.txt", "[\n1. e4 Nf6 2. Nc3 Nc6 3. Nf3 d5 4. Bb5 d4 *\n");
    feedInput("games.txt\n");
    captureStdout([] { EXPECT_TRUE(interpretCommand("createbook", outputText)); });
    // The game has four moves by each side, so eight plies show that it was read to its end; the
    // checks below would mean nothing on another position.
    ASSERT_EQ(position.ply, 8);
    ASSERT_EQ(position.board[35], -Pawn);   // d4
    EXPECT_EQ(position.epSquareWhite[1], -1);
    EXPECT_EQ(position.epSquareBlack[1], -1);
    static MoveList list;
    list.count = 0;
    // Moves are generated from ply index 1, the same index whose en-passant squares were checked
    // above.
    generateLegalMoves(1, Black, list);
    for (int i = 0; i < list.count; i++) {
        // Room for two squares, a promotion letter and the terminator.
        char text[6];
        moveText(list.entries[i].move, text, true);
        EXPECT_STRNE(text, "d4e3");
    }
}

// A slash is inserted where the directory lacks one, and not doubled where it is already there:
// "books" gives "books/book.bin", and "/opt/orvek/" gains no second slash.
TEST(BookPath, JoinsTheBookDirectory) {
    struct Case {
        const char* directory;
        const char* path;
    };
    const Case cases[] = {
        {"", "book.bin"},
        {"/opt/orvek", "/opt/orvek/book.bin"},
        {"/opt/orvek/", "/opt/orvek/book.bin"},
        {"books", "books/book.bin"},
    };
    for (const Case& c : cases) {
        strcpy(bookDirectory, c.directory);
        EXPECT_STREQ(bookPath("book.bin"), c.path);
    }
    // bookDirectory is global and no fixture resets it here, so it is emptied lest later tests
    // look for books under "books".
    bookDirectory[0] = 0;
}

}  // namespace
