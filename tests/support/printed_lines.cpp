/*
 * Finds the move lines in engine output and checks them against the referee. printedLines cuts the
 * text into lines, lineOf matches them against four formats and hands over what follows the
 * figures, and parse turns that into move words. unplayableLines then replays the words from a
 * root position and reports where a line breaks.
 */
#include "support/printed_lines.h"

#include <regex>
#include <sstream>

namespace {

// Each format: the figures before the line, then the line (group 1). A
// line never starts with a figure; the rows of the log's board do.
const std::regex xboardLine("^-?\\d+ -?\\d+ -?\\d+ -?\\d+ ([^-\\d ].*|)$");
const std::regex progressLine("^ ?\\[ ?\\d+\\] \\( ?\\d+/\\d+\\) +n: +-?\\d+ +-?\\d+\\.\\d+ +(.*)$");
// For example "d: 5 s: 0.25 nps: 1000 c: e2e4 e7e5" leaves "e2e4 e7e5" as the rest.
const std::regex consoleSummary("^d: -?\\d+ s: +-?\\d+\\.\\d+ nps: -?\\d+ c: (.*)$");
const std::regex logSummary("^Move - -?\\d+ -?\\d+ -?\\d+ -?\\d+ (.*)$");
const std::regex moveWord("^[a-h][1-8][a-h][1-8][qrbn]?$");
const std::regex scoreWord("^-?\\d+\\.\\d+$");

bool lineOf(const std::string& line, std::string& rest) {
    std::smatch m;
    for (const std::regex* format : {&xboardLine, &progressLine, &consoleSummary, &logSummary}) {
        if (std::regex_match(line, m, *format)) {
            rest = m[1];
            return true;
        }
    }
    return false;
}

PrintedLine parse(const std::string& line, const std::string& rest, bool progress) {
    PrintedLine printed;
    printed.text = line;
    std::istringstream words(rest);
    std::string word;
    bool first = true;
    while (words >> word) {
        // The console's and the log's lines put the score or the fail
        // marker "++"/"--" before the moves.
        if (first && progress && (std::regex_match(word, scoreWord) || word == "++" || word == "--")) {
            first = false;
            continue;
        }
        // A score or fail marker is accepted in first place alone; further on it counts as a word
        // that is no move and makes the line ill-formed.
        first = false;
        // Takes off at most one marker at either end, so "(e7e5!" becomes "e7e5".
        if (!word.empty() && word[0] == '(') word.erase(0, 1);
        if (!word.empty() && (word.back() == '!' || word.back() == '?')) word.pop_back();
        if (!std::regex_match(word, moveWord)) printed.wellFormed = false;
        printed.moves.push_back(word);
    }
    return printed;
}

}  // namespace

std::vector<PrintedLine> printedLines(const std::string& text) {
    std::vector<PrintedLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t cr = line.rfind('\r');
        // Keeps what follows the last carriage return, as a terminal would show it; a line ending
        // in one becomes empty and matches no format.
        if (cr != std::string::npos) line.erase(0, cr + 1);
        std::string rest;
        if (!lineOf(line, rest)) continue;
        if (rest.rfind("Book - ", 0) == 0) continue;   // a book move's candidates, no line
        lines.push_back(parse(line, rest, std::regex_match(line, progressLine)));
    }
    return lines;
}

std::vector<std::string> unplayableLines(const std::string& text, const RefereeBoard& root) {
    std::vector<std::string> failures;
    for (const PrintedLine& line : printedLines(text)) {
        // The -1 sets an ill-formed line apart from one whose first move fails, which gives 0.
        // With two of four moves playable the report says move 3; a line without moves passes, as
        // 0 equals its size.
        int playable = line.wellFormed ? refereePlayablePrefix(root, line.moves) : -1;
        if (playable == (int)line.moves.size()) continue;
        std::string where = playable < 0 ? "a word that is no move" : "move " + std::to_string(playable + 1);
        failures.push_back("[" + line.text + "] breaks at " + where);
    }
    return failures;
}
