// orvek-tool annotate: the review of whole games. annotate.cpp reads the
// command line, the games and the output file; annotatereview.cpp searches
// every position of a game and judges its moves; annotatewrite.cpp writes
// the annotated game as PGN; annotategraph.cpp draws its evaluation graph.
#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "board/position.h"
#include "tools/pgnread.h"

struct ReviewLimits {
    int ms = 0;      // per position, or
    int depth = 0;   // a fixed depth
};

// The marks of a move, by the share of its side's expected score it gave
// away (ReviewThresholds below).
enum Mark { NoMark, Inaccuracy, Mistake, Blunder };
const char* const markText[] = {"", "?!", "?", "??"};
// The least loss of expected score (win 1, draw 1/2, 0..1) for each mark.
const double markThresholds[] = {0, 0.05, 0.10, 0.20};

// One position of the game, searched with its side to move.
struct PositionReview {
    int whiteScore = 0;     // centipawns from White's side; mates as +-mateScore
    int mate = 0;           // a forced mate: moves to it, > 0 White mates; 0 none
    bool terminal = false;  // checkmate or stalemate: nothing to search
    double whiteExpected = 0.5;   // White's expected score from the odds
    Move best = 0;                // the engine's move
    std::vector<Move> line;       // its line, legal from the position
    std::vector<std::string> lineSan;   // the same in SAN
};

struct MoveReview {
    Move move = 0;
    std::string san;
    Mark mark = NoMark;
    double loss = 0;   // expected score given away, 0..1
    int cpLoss = 0;    // centipawns given away (scores capped at 10 pawns)
};

// Per side: White 1, Black 0 as everywhere.
struct SideSummary {
    int moves = 0;
    long long cpLoss = 0;
    double accuracySum = 0;
    int marks[4] = {0, 0, 0, 0};
    int averageLoss() const { return moves ? (int)((cpLoss + moves / 2) / moves) : 0; }
    double accuracy() const { return moves ? accuracySum / moves : 100; }
};

struct GameReview {
    std::vector<PositionReview> positions;   // before each move, then the final one
    std::vector<MoveReview> moves;
    SideSummary sides[2];
    int firstSide = 1;          // who makes the first move (a FEN may say Black)
    int firstMoveNumber = 1;
};

// Set by the interrupt handler: the review under way stops (the search's
// own stop flag is reset by each search it starts).
extern volatile sig_atomic_t reviewInterrupted;

// Plays the game through from its start (the FEN tag, else the start
// position) and searches each position once. False with a reason and the
// line of the fault for an illegal move, a bad FEN or a game too long for
// the board's history; false with an empty reason when interrupted.
bool reviewGame(const PgnGame& game, const ReviewLimits& limits, GameReview& review, std::string& reason,
                int& faultLine, void (*progress)(int done, int total));

// The per-move accuracy figure of a loss of expected score.
double moveAccuracy(double loss);

// The annotated game as PGN text (tags, movetext, a blank line after).
std::string annotatedGame(const PgnGame& game, const GameReview& review, const std::string& engineNote);
// The game's summary line: per side the average loss, the marks and the accuracy.
std::string reviewSummary(const PgnGame& game, const GameReview& review);
// A game copied as it was written: its text, line ends made plain.
std::string copiedGame(const std::string& text, const PgnGame& game);
// An evaluation as [%eval] writes it: "0.35", "-1.20", "#3", "#-2".
std::string evalText(const PositionReview& p);

// The evaluation graph as SVG.
std::string reviewGraph(const PgnGame& game, const GameReview& review);
