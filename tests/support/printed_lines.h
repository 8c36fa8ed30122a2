// The move lines an engine prints and logs: thinking lines, fail-high and
// fail-low lines, summary lines and status answers, in the xboard and the
// console formats and as the debug log writes them.
#pragma once

#include <string>
#include <vector>

#include "support/referee.h"

struct PrintedLine {
    std::string text;                  // the whole line
    std::vector<std::string> moves;    // its move words, markers "(", "!", "?" taken off
    bool wellFormed = true;            // every word after the figures is a move
};

// The move lines of a piece of output or log, in their order; progress
// marks overwritten with "\r" are skipped.
std::vector<PrintedLine> printedLines(const std::string& text);

// The lines of `text` that are not playable in full from `root`, each
// described with the move where it breaks, for a test's failure message.
std::vector<std::string> unplayableLines(const std::string& text, const RefereeBoard& root);
