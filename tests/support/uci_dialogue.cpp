/*
 * Splits the text of a UCI dialogue into lines, picks fields and moves out of them, and checks
 * them against fixed patterns and the referee's board. The readers are plain functions on text
 * that build on linesOf, so they see complete lines only. UciSession supplies such text: it starts
 * the engine, completes the uci handshake in its constructor and then returns the output of one
 * search at a time.
 */
#include "support/uci_dialogue.h"

#include <gtest/gtest.h>
#include <regex>
#include <sstream>

// Its groups capture nothing, so it can be put into larger patterns without shifting their
// numbered groups.
const std::string moveWord = "(?:[a-h][1-8]){2}[qrbn]?";

// Text after the last newline is left out: "a\nb" gives only "a", so a line still being received
// is not judged.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : linesOf(text))
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
}

std::string field(const std::string& line, const std::string& name) {
    std::smatch m;
    // The name must follow a space or the line's start, so "depth" in "info depth 8 seldepth 12"
    // gives 8 and is not found inside seldepth. The name goes into the pattern unescaped.
    if (!std::regex_search(line, m, std::regex("(?:^| )" + name + " (\\S+)"))) return "";
    return m[1];
}

std::string pvOf(const std::string& line) {
    // The leading space keeps "multipv" from matching.
    size_t at = line.find(" pv ");
    return at == std::string::npos ? "" : line.substr(at + 4);
}

bool isCurrMoveLine(const std::string& line) {
    static const std::regex currMove("info depth \\d+ currmove " + moveWord + " currmovenumber [1-9]\\d*");
    return std::regex_match(line, currMove);
}

bool wellFormedInfo(const std::string& line) {
    // Order matters and the whole line must match: "info depth 5 seldepth 7 score cp -13 time 2
    // nodes 900 nps 450000 hashfull 0" passes, but not with time and nodes swapped.
    static const std::regex info("info depth \\d+ seldepth \\d+(?: multipv [1-9]\\d*)? score (?:cp -?\\d+|mate -?\\d+)"
                                 "(?: lowerbound| upperbound)?(?: wdl \\d+ \\d+ \\d+)? time \\d+ nodes \\d+ nps \\d+ hashfull \\d+"
                                 "(?: pv " + moveWord + "(?: " + moveWord + ")*)?");
    return std::regex_match(line, info) || isCurrMoveLine(line);
}

std::string bestMoveLine(const std::string& out) {
    std::vector<std::string> lines = linesStarting(out, "bestmove ");
    return lines.empty() ? "" : lines.back();
}

std::string bestMove(const std::string& out) { return field(bestMoveLine(out), "bestmove"); }

std::string lastInfo(const std::string& out) {
    std::vector<std::string> found;
    for (const std::string& line : linesStarting(out, "info depth "))
        if (line.find(" score ") != std::string::npos) found.push_back(line);
    return found.empty() ? "" : found.back();
}

std::vector<std::string> unplayableUciLines(const std::string& out, const RefereeBoard& root) {
    std::vector<std::string> failures;
    for (const std::string& line : linesOf(out)) {
        std::vector<std::string> moves;
        // Info strings are free text and are not checked.
        if (line.rfind("info ", 0) == 0 && line.rfind("info string", 0) != 0) {
            std::string pv = pvOf(line), currMove = field(line, "currmove");
            std::istringstream words(pv);
            for (std::string w; words >> w;) moves.push_back(w);
            if (!currMove.empty()) moves.push_back(currMove);
            if (!wellFormedInfo(line)) failures.push_back("[" + line + "] is not a well-formed info line");
        } else if (line.rfind("bestmove ", 0) == 0) {
            moves.push_back(field(line, "bestmove"));
            std::string ponder = field(line, "ponder");
            if (!ponder.empty()) moves.push_back(ponder);
        }
        // Each line is replayed from root on its own, a ponder move after its best move. With 4
        // moves of which 2 are playable, the report names move 3.
        int playable = refereePlayablePrefix(root, moves);
        if (playable != (int)moves.size())
            failures.push_back("[" + line + "] breaks at move " + std::to_string(playable + 1));
    }
    return failures;
}

// The run is put together inside the initializer because program starts its process on
// construction and cannot be assigned later.
UciSession::UciSession(const EngineProgram& engine, const std::string& dir, std::vector<std::string> args,
                       std::string home)
    : program([&] {
          ProgramRun run = engineRun(engine, dir);
          run.args = std::move(args);
          if (!home.empty()) run.env.push_back({"ORVEKHOME", home});
          return run;
      }()) {
    program.send("uci\n");
    EXPECT_NE(program.waitForOutput("uciok\n"), std::string::npos) << program.output();
}

std::string UciSession::untilBestMove(const std::string& lines, int timeoutMs) {
    // Taken before sending, so that the bestmove of an earlier search is not found again.
    size_t from = program.output().size();
    program.send(lines);
    size_t at = program.waitForOutput("bestmove ", from, timeoutMs);
    if (at == std::string::npos) return "";
    // The word may arrive before the rest of its line, hence a second wait, with a timeout of its
    // own, for the newline. With from 100 and the newline at 149, the 50 bytes returned include
    // it.
    size_t end = program.waitForOutput("\n", at, timeoutMs);
    return end == std::string::npos ? "" : program.output().substr(from, end + 1 - from);
}
