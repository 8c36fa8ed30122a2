// The debug log: choosing game.NNN, one line per call, the 255-character cut,
// and the board lines.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "board/position.h"
#include "frontend/boardlog.h"
#include "platform/log.h"
#include "support/frontend_harness.h"
#include "support/runner.h"

namespace {

// Runs chooseLogFile in a fresh directory holding the given plain files
// and directories.
std::string chosenName(std::initializer_list<const char*> files,
                       std::initializer_list<const char*> directories = {}) {
    ScratchDir dir;
    for (const char* f : files) writeFile(dir.file(f), "x\n");
    for (const char* d : directories) mkdir(dir.file(d).c_str(), 0755);
    char* previous = getcwd(nullptr, 0);
    EXPECT_EQ(chdir(dir.path.c_str()), 0);
    chooseLogFile();
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
    return logFileName;
}

TEST(DebugLog, FileNumbering) {
    EXPECT_EQ(chosenName({}), "game.001");
    EXPECT_EQ(chosenName({"game.001", "game.007"}), "game.008");
    EXPECT_EQ(chosenName({"game.009"}), "game.010");
    EXPECT_EQ(chosenName({"game.001"}, {"game.050"}), "game.002");
    // The number is read from the last three characters only.
    EXPECT_EQ(chosenName({"game.1000"}), "game.001");
    EXPECT_EQ(chosenName({"game.x12", "game.7ab"}), "game.008");
    EXPECT_EQ(chosenName({"game.", "games.004", "mygame.009"}), "game.001");
    EXPECT_EQ(chosenName({"game.999"}), "game.1000");
}

TEST(DebugLog, LinesAreAppendedAsFormatted) {
    prepareFrontEnd();
    logLine("entree: %s", "e2e4");
    logLine("time = %d", 4500);
    logText("100% sure %s %d");            // never taken as a format
    logLine("%s", "pvsresearch: 3\n");     // a line end of its own gives an empty line
    logLine("last");
    EXPECT_EQ(currentLog(), "entree: e2e4\ntime = 4500\n100% sure %s %d\npvsresearch: 3\n\nlast\n");
}

TEST(DebugLog, LongLineIsCutAt255Characters) {
    prepareFrontEnd();
    std::string word(400, 'm');
    logLine("c: %s", word.c_str());
    EXPECT_EQ(currentLog(), "c: " + std::string(252, 'm') + "\n");
}

TEST(DebugLog, UnwritableLogIsSkippedSilently) {
    prepareFrontEnd();
    snprintf(logFileName, sizeof logFileName, "no-such-directory/game.001");
    logLine("lost");
    EXPECT_FALSE(fileExists("no-such-directory/game.001"));
}

TEST(DebugLog, BoardLinesOfTheStartPosition) {
    prepareFrontEnd();
    logBoard();
    EXPECT_EQ(currentLog(),
              "-4 -2 -3 -5 -6 -3 -2 -4 \n"
              "-1 -1 -1 -1 -1 -1 -1 -1 \n"
              " 0  0  0  0  0  0  0  0 \n"
              " 0  0  0  0  0  0  0  0 \n"
              " 0  0  0  0  0  0  0  0 \n"
              " 0  0  0  0  0  0  0  0 \n"
              " 1  1  1  1  1  1  1  1 \n"
              " 4  2  3  5  6  3  2  4 \n");
}

}  // namespace
