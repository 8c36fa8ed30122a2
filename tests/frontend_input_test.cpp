// The engine's reader of standard input: tokens, characters, lines, number
// scans that leave a non-number in place, and the non-blocking check.
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "platform/input.h"
#include "support/frontend_harness.h"

namespace {

// Returns the next token, or "<end>" when the read reports none, so that expectation tables can
// name the end of input like a token. The buffer holds 255 characters and the terminator.
std::string nextToken() {
    char token[256];
    return readInputToken(token, sizeof token) ? token : "<end>";
}

TEST(InputReader, TokensAcrossBlanksAndLines) {
    // The last token has no line end after it and must still be returned whole. Asking twice at
    // the end checks that the end is reported again.
    feedInput("  xboard\n\tprotover 2\r\n\n e2e4");
    for (const char* expected : {"xboard", "protover", "2", "e2e4", "<end>", "<end>"})
        EXPECT_EQ(nextToken(), expected);
    EXPECT_TRUE(inputEnded());
}

TEST(InputReader, LongTokenKeepsItsFirst255Characters) {
    std::string word(300, 'a');
    // Index 254 is the 255th character, the last one kept, and the 'c' after it is the first one
    // cut. The 45 characters beyond the limit must be dropped, not returned as a token of their
    // own.
    word[254] = 'b';
    word[255] = 'c';
    feedInput(word + " next");
    std::string token = nextToken();
    EXPECT_EQ(token.size(), 255u);
    EXPECT_EQ(token.back(), 'b');
    EXPECT_EQ(nextToken(), "next");
}

TEST(InputReader, PushedBackCharacterStartsTheNextToken) {
    feedInput("o2e4 quit");
    int c = readInputChar();
    EXPECT_EQ(c, 'o');
    pushBackInputChar(c);
    EXPECT_EQ(nextToken(), "o2e4");
    EXPECT_EQ(nextToken(), "quit");
}

TEST(InputReader, LineReadTakesTheRestOfTheLine) {
    // Reading "result" leaves the blank after it unread, so the line starts with a space. The "\r"
    // before the line end is not part of the line.
    feedInput("result 1-0 {White mates}\r\nnew\n");
    EXPECT_EQ(nextToken(), "result");
    char line[255];
    ASSERT_TRUE(readInputLine(line, sizeof line));
    EXPECT_STREQ(line, " 1-0 {White mates}");
    EXPECT_EQ(nextToken(), "new");
    ASSERT_TRUE(readInputLine(line, sizeof line));   // the end of the line after "new"
    EXPECT_STREQ(line, "");
    EXPECT_FALSE(readInputLine(line, sizeof line));
}

TEST(InputReader, OverlongLineIsCutAndConsumedWhole) {
    // The size counts the terminator, so 254 characters fit. The other 146 and the line end must
    // be consumed too, or the next token would be a run of x.
    feedInput(std::string(400, 'x') + "\nnext\n");
    char line[255];
    ASSERT_TRUE(readInputLine(line, sizeof line));
    EXPECT_EQ(std::string(line), std::string(254, 'x'));
    EXPECT_EQ(nextToken(), "next");
}

// The value is compared only when the scan succeeds; the token left over is checked either way.
struct IntCase {
    const char* input;
    bool scans;
    int value;
    const char* after;   // the next token left in the input
};

TEST(InputReader, IntegerScans) {
    // A refused scan must give back all it took: for "-x" the sign as well as the x. Numbers
    // beyond the range of int are held at its nearest limit.
    const IntCase cases[] = {
        {" 4500 next", true, 4500, "next"},
        {"\n-12 next", true, -12, "next"},
        {"+7 next", true, 7, "next"},
        {"42abc", true, 42, "abc"},
        {"abc 5", false, 0, "abc"},
        {"-x", false, 0, "-x"},
        {"99999999999999 next", true, 2147483647, "next"},
        {"-99999999999999 next", true, -2147483647 - 1, "next"},
        {"", false, 0, "<end>"},
    };
    for (const IntCase& c : cases) {
        feedInput(c.input);
        int value = 0;
        EXPECT_EQ(readInputInt(&value), c.scans) << c.input;
        if (c.scans) {
            EXPECT_EQ(value, c.value) << c.input;
        }
        EXPECT_EQ(nextToken(), c.after) << c.input;
    }
}

struct DoubleCase {
    const char* input;
    bool scans;
    double value;
    const char* after;
};

TEST(InputReader, DecimalScans) {
    // In "3ex" the e has no exponent digits after it, so the number ends at 3 and the e stays in
    // the input.
    const DoubleCase cases[] = {
        {"2 next", true, 2.0, "next"},
        {"2.5 next", true, 2.5, "next"},
        {"-.5 next", true, -0.5, "next"},
        {"1e2 next", true, 100.0, "next"},
        {"3ex", true, 3.0, "ex"},
        {". next", false, 0, "."},
        {"-next", false, 0, "-next"},
        {"abc", false, 0, "abc"},
    };
    for (const DoubleCase& c : cases) {
        feedInput(c.input);
        double value = 0;
        EXPECT_EQ(readInputDouble(&value), c.scans) << c.input;
        if (c.scans) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.input;
        }
        EXPECT_EQ(nextToken(), c.after) << c.input;
    }
}

TEST(InputReader, PendingSeesBufferedAndWaitingInput) {
    int fds[2];
    // A pipe lets the test decide when bytes arrive, and its open write end keeps an empty pipe
    // from reading as end of input.
    ASSERT_EQ(pipe(fds), 0);
    resetInputReader(fds[0]);
    EXPECT_EQ(inputPending(), 0);                 // nothing sent yet: no waiting
    ASSERT_EQ(write(fds[1], " \n\t", 3), 3);
    EXPECT_EQ(inputPending(), 0);                 // blanks alone are no input
    ASSERT_EQ(write(fds[1], ".\nexit\n", 7), 7);
    EXPECT_NE(inputPending(), 0);                 // readable on the descriptor
    EXPECT_NE(inputPending(), 0);                 // and still there: nothing taken
    EXPECT_EQ(readInputChar(), '.');
    char line[64];
    ASSERT_TRUE(readInputLine(line, sizeof line));
    EXPECT_NE(inputPending(), 0);                 // "exit" already buffered
    EXPECT_EQ(nextToken(), "exit");
    // Only the line end after "exit" is left, and a blank does not count as input.
    EXPECT_EQ(inputPending(), 0);
    close(fds[1]);
    EXPECT_NE(inputPending(), 0);                 // end of input counts as waiting
    EXPECT_TRUE(inputEnded());
    EXPECT_EQ(readInputChar(), -1);
    close(fds[0]);
}

TEST(InputReader, PushedBackCharacterIsPending) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    resetInputReader(fds[0]);
    // Nothing is ever written to this pipe, so only the pushed-back character can make input
    // pending.
    pushBackInputChar('g');
    EXPECT_NE(inputPending(), 0);
    EXPECT_EQ(readInputChar(), 'g');
    EXPECT_EQ(inputPending(), 0);
    close(fds[1]);
    close(fds[0]);
}

}  // namespace
