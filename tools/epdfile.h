// Test suites in EPD: one position a line (the first four FEN fields), then
// operations "opcode operand ...;". Read here: bm (best moves), am (moves
// to avoid), id, and the points that strategic suites give to several moves
// (c8 with c9 or c7, or c0 as "Move=points, ...").
#pragma once

#include <string>
#include <vector>

#include "board/position.h"

struct EpdPoints {
    Move move;
    int points;
};

struct EpdRecord {
    int line;                     // in the file, from 1
    std::string fen;              // six fields, for loadFen and UCI engines
    std::string id;
    std::vector<Move> best, avoid;
    std::vector<std::string> bestText, avoidText;   // as the file writes them
    std::vector<EpdPoints> points;
};

// One line of the file into `record`, checked on the position: the FEN and
// every move must be legal there. False with the reason in `error`. Blank
// lines and lines starting with '#' give false with an empty error. Leaves
// the position of the line set up.
bool readEpdLine(const std::string& text, int line, EpdRecord& record, std::string& error);

// Most points any move of the record earns (0 without points).
int maxPoints(const EpdRecord& record);
// Points of `move` in the record.
int pointsOf(const EpdRecord& record, Move move);
// A found move solves the record when it is among the best moves (when
// given) and not among those to avoid (when given).
bool solves(const EpdRecord& record, Move move);
// The record has something to solve (bm or am).
bool hasAnswer(const EpdRecord& record);
