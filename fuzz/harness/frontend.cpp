// The front end's token stream: the input becomes the engine's standard
// input and is handled token by token by the main loop's own reader and
// turn, with small searches (the waiting input stops them at the first poll)
// and the output kept in memory so that its shape can be checked.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "book/book.h"
#include "frontend/mainloop.h"
#include "frontend/state.h"
#include "frontend/uci.h"
#include "fuzz/harness.h"
#include "fuzz/harness/support.h"
#include "platform/input.h"
#include "search/think.h"
#include "search/ttable.h"

namespace {

// Files an input can name: "loadpos pos1", "createbook games".
const char positionFile1[] = "8/8/8/4k3/8/8/8/4K3 w";
const char positionFile2[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -";
const char gamesFile[] =
    "[\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n[\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n"
    "[\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n[\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n"
    "[\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 *\n[\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 *\n"
    "[\n1. d4 d5 2. c4 e6 *\n[\n1. e4 c5 2. Nf3 d6 *\n";

// A small book of the first moves, so that book moves and their report are
// part of what an input can reach: {moves from the start, weight}.
struct BookLine {
    const char* moves[3];
    uint32_t count;
};
const BookLine bookLines[] = {
    {{"e2e4"}, 40}, {{"d2d4"}, 30}, {{"c2c4"}, 10}, {{"g1f3"}, 9},
    {{"e2e4", "e7e5"}, 20}, {{"e2e4", "c7c5"}, 20}, {{"d2d4", "d7d5"}, 7},
    {{"e2e4", "e7e5", "g1f3"}, 12},
};

std::vector<BookPos> buildBook() {
    std::vector<BookPos> records;
    for (const BookLine& line : bookLines) {
        freshGame();
        int side = White;
        for (const char* text : line.moves) {
            if (!text) break;
            static MoveList list;
            legalMoves(side, list);
            bool played = false;
            for (int i = 0; i < list.count && !played; i++) {
                char t[6];
                moveText(list.entries[i].move, t, false);
                if (strcmp(t, text) != 0) continue;
                makeMove(1, list.entries[i], side);
                played = true;
            }
            if (!played) fuzzFailure("buildBook", text);
            side ^= 1;
        }
        records.push_back(BookPos{position.hashKey, (uint16_t)(side ^ 1), 0, line.count});
    }
    std::sort(records.begin(), records.end(), [](const BookPos& a, const BookPos& b) { return a.key < b.key; });
    return records;
}

bool isMoveText(const char* text) {
    size_t n = strlen(text);
    if (n != 4 && n != 5) return false;
    if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return false;
    if (text[2] < 'a' || text[2] > 'h' || text[3] < '1' || text[3] > '8') return false;
    return n == 4 || strchr("qrbn", text[4]) != nullptr;
}

// Device files never end and standard input is the fuzzer's own: a file
// name argument must not lead there.
bool namesDevice(const uint8_t* data, size_t size) {
    static const char* const prefixes[] = {"/dev", "/proc", "/sys"};
    for (const char* p : prefixes) {
        size_t n = strlen(p);
        for (size_t i = 0; i + n <= size; i++)
            if (memcmp(data + i, p, n) == 0) return true;
    }
    return false;
}

// A table of some gigabytes, cleared before every UCI search, would only
// measure the machine's memory: inputs that may ask for more than a small
// table are left out.
bool asksForBigTable(const uint8_t* data, size_t size) {
    std::string text((const char*)data, size);
    for (char& c : text) c = (char)tolower((unsigned char)c);
    if (text.find("hash") == std::string::npos) return false;
    for (size_t i = 0; i < text.size(); i++) {
        if (!isdigit((unsigned char)text[i])) continue;
        size_t end = text.find_first_not_of("0123456789", i);
        if ((end == std::string::npos ? text.size() : end) - i > 1) return true;
        i = end == std::string::npos ? text.size() : end;
    }
    return false;
}

// What the UCI mode printed: lines a GUI reads (the table's size lines
// after a new Hash value are the engine's own), each one ended.
void checkUciOutput(size_t start) {
    static const char* const starts[] = {"id ", "option ", "uciok", "readyok", "info ", "bestmove ",
                                         "Tranposition: ", "Hash table size: ", "Mask: "};
    std::string text = capturedText(start);
    FUZZ_CHECK(text.empty() || text.back() == '\n', "UCI output ends with a line end");
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = text.substr(at, end - at);
        bool known = at == 0 && line.empty();   // the end of the console prompt's line
        for (const char* prefix : starts) known = known || line.rfind(prefix, 0) == 0;
        if (!known) fuzzFailure("UCI output line", line.c_str());
        if (line.rfind("bestmove ", 0) == 0) {
            std::string move = line.substr(9, line.find(' ', 9) == std::string::npos ? std::string::npos : line.find(' ', 9) - 9);
            FUZZ_CHECK(move == "0000" || isMoveText(move.c_str()), "UCI bestmove");
        }
    }
}

int inputFile(const uint8_t* data, size_t size) {
    int fd = memfd_create("orvek-fuzz-stdin", 0);
    if (fd < 0) fuzzFailure("fuzzFrontEnd", "no memory file for standard input");
    size_t written = 0;
    while (written < size) {
        ssize_t n = write(fd, data + written, size - written);
        if (n <= 0) fuzzFailure("fuzzFrontEnd", "cannot write standard input");
        written += (size_t)n;
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// After a token: the record is consistent (outside the editor, whose board
// is only taken over by "."), and a move just played left its own king safe.
void checkAfterToken(int plyBefore) {
    checkBounds("front end token");
    if (frontEnd.editMode) return;
    checkDerivedFields("front end token");
    checkEnPassant(1, true, "front end token");
    if (position.ply > plyBefore && position.ply > 0 && boardSane()) {
        Move last = position.moveHistory[position.ply - 1].move;
        int mover = position.board[toSquare(last)] > 0 ? White : Black;
        FUZZ_CHECK(!inCheck(mover), "front end move");
    }
}

// The turn under way: the output and the ply where its answer begins.
size_t answerStart = 0;
int plyBeforeToken = 0;
int plyBeforeAnalysis = 0;

// After the token's answer: a move line always carries the move just
// played; every answer ends with a line end (in analysis mode a search may
// end without any line); the record is consistent.
void afterAnswer(bool moved) {
    FUZZ_CHECK(strlen(outputText) < (size_t)outputTextSize, "front end output text");
    if (moved && !frontEnd.analyzeMode) {
        FUZZ_CHECK(isMoveText(outputText), "engine move text");
        FUZZ_CHECK(position.ply > 0, "engine move played");
        char played[6];
        moveText(position.moveHistory[position.ply - 1].move, played, true);
        FUZZ_CHECK(strcmp(played, outputText) == 0, "engine move played");
    }
    if (!(moved && frontEnd.analyzeMode)) {
        FUZZ_CHECK(capturedSize() > answerStart, "answer printed");
        FUZZ_CHECK(capturedLastByte() == '\n', "answer ends with a line end");
    }
    checkAfterToken(plyBeforeToken);
    plyBeforeAnalysis = position.ply;
}

// After the analysis of the position the token left: no move played.
void afterAnalysis() {
    FUZZ_CHECK(position.ply == plyBeforeAnalysis, "analysis plays no move");
    checkAfterToken(plyBeforeAnalysis);
}

const TokenHooks checks = {afterAnswer, afterAnalysis};

}  // namespace

int fuzzFrontEnd(const uint8_t* data, size_t size) {
    FuzzScope scope;
    if (namesDevice(data, size) || asksForBigTable(data, size)) return 0;
    static const std::vector<BookPos> book = buildBook();
    writeScratchFile("pos1", positionFile1, strlen(positionFile1));
    writeScratchFile("pos2", positionFile2, strlen(positionFile2));
    writeScratchFile("games", gamesFile, strlen(gamesFile));
    freshGame();
    if (!setBookRecords(book.data(), (int32_t)book.size())) fuzzFailure("fuzzFrontEnd", "book");
    clearTable();
    int32_t tableEntries = transpositionTable.entryCount;
    ThinkLimits savedLimits = thinkLimits;
    thinkLimits = ThinkLimits{3, true, true, true, false};

    int fd = inputFile(data, size);
    resetInputReader(fd);
    beginCapture();
    char token[tokenSize];
    for (;;) {
        plyBeforeToken = position.ply;
        readToken(token);
        answerStart = capturedSize();
        bool uci = isUciEntry(token);
        // The main loop's own turn, checked at its fixed points.
        if (handleInputToken(token, &checks)) continue;
        if (uci) checkUciOutput(answerStart);
        break;
    }
    // A UCI "setoption name Hash" may have left another table size.
    if (transpositionTable.entryCount != tableEntries) createTable(1);
    endCapture();
    close(fd);

    if (!frontEnd.editMode) {
        checkAgainstRebuild("front end end of input");
        checkHistoryWalk("front end end of input");
    }
    thinkLimits = savedLimits;
    return 0;
}
