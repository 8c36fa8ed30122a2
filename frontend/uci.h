// The UCI front end: from the token "uci" on, the program speaks the
// Universal Chess Interface, line by line, on the same core as the console
// and xboard modes. uci.cpp reads and dispatches the commands, ucigo.cpp runs
// "go" (limits, time budget, input during the search, pondering),
// ucioutput.cpp writes the info and bestmove lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The main loop's token that switches to UCI: "uci" outside the editor.
bool isUciEntry(const char* token);
// Answers the handshake, then reads and answers UCI commands until "quit"
// or the end of input.
void runUci();

// ---- Shared by the UCI files ----

struct UciSettings {
    bool debug;      // "debug on": a note of each search's limits
    bool ownBook;    // play from the book loaded at start-up
    bool ponder;     // the GUI allows pondering
    int multiPv = 1; // best lines to find and show (MultiPV)
    bool showWdl = false;   // info lines with the win/draw/loss odds (UCI_ShowWDL)
};
extern UciSettings uciSettings;

// uci.cpp: option values match whatever their case: the text in lower case.
std::string lowerCase(std::string text);
// uci.cpp: the words of a line, and the input. A line read during a search
// that the search does not answer is kept for after it, in order.
std::vector<std::string> splitWords(const std::string& line);
// The next line from standard input (logged); false at the end of input.
bool readUciLine(std::string& line);
void keepForLater(const std::string& line);

// ucigo.cpp: "go" with the words of its line; false when "quit" came during
// the search (the program then ends at once).
bool goCommand(const std::vector<std::string>& words);
// Searches made in this run.
extern int uciSearchCount;

// What a "go" gave: times in milliseconds, -1 when not given.
struct GoParameters {
    int wtime = -1, btime = -1, winc = 0, binc = 0;
    int movesToGo = 0, moveTime = -1;
    int depth = 0, mate = 0;
    uint32_t nodes = 0;
    bool infinite = false, ponder = false;
    std::vector<std::string> searchMoves;
};
// Reads the parameters; each bad or unknown word is reported with an info
// string and ignored.
GoParameters parseGo(const std::vector<std::string>& words);

// How long one move may take, in milliseconds from the "go": `budget` is
// the aim, `hard` what no extension may pass. Both 0 when no clock or move
// time was given (the search then ends on its other limits or on "stop").
struct UciBudget {
    int budget;
    int hard;
    int increment = 0;   // the clock's increment a move (0 on a move time)
};
UciBudget uciTimeBudget(int timeLeft, int increment, int movesToGo, int moveTime);

// uci960.cpp: the UCI_Chess960 option's line in the handshake, its setting
// (true when `key`, the lower-case name, is this option's) and its reset
// when UCI starts.
void sendChess960Option();
bool setChess960Option(const std::string& key, const std::string& value);
void resetChess960Option();

// ucioutput.cpp
// One line to the GUI (without its line end), written and flushed at once.
void uciSend(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The search under way began at this tick (milliseconds).
void beginSearchReport(uint32_t startMs);
// The search's events as info lines, without flooding the GUI.
void reportThinkEvent(int event, int depth);
// After the search: the book move, or the final info line (every line with
// MultiPV) and for "go mate" what was found; then "bestmove" (with "ponder"
// when the line has a legal second move). result is think's return value;
// legalCount the legal root moves; mateWanted the N of "go mate N", else 0.
// Reads the search's limits: call it before they are put back.
void reportBestMove(int result, int side, int legalCount, int mateWanted);
