// UCI commands: the handshake, options, new games, positions, and the
// dispatch of every input line. Lines are read whole; words are separated by
// any whitespace, and nothing a GUI sends is ever read as a move of the
// other modes.
#include "frontend/uci.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "board/fen.h"
#include "board/position.h"
#include "board/tables.h"
#include "frontend/bookoption.h"
#include "frontend/gameflow.h"
#include "frontend/searchchoice.h"
#include "frontend/state.h"
#include "frontend/threadchoice.h"
#include "frontend/weightchoice.h"
#include "platform/input.h"
#include "platform/log.h"
#include "search/multipv.h"
#include "search/strength.h"
#include "search/think.h"
#include "search/ttable.h"

UciSettings uciSettings = {false, true, false};

namespace {

// UCI_Elo until the GUI sets it: a middle level.
const int defaultUciElo = 1500;

// Longer than any game the history can hold in "position ... moves ...".
const int lineSize = 65536;

std::deque<std::string> laterLines;

// The words from `first` on, up to (not including) `stop`, joined by spaces.
std::string joinWords(const std::vector<std::string>& words, size_t first, const char* stop, size_t* end) {
    std::string text;
    size_t i = first;
    for (; i < words.size() && words[i] != stop; i++) {
        if (!text.empty()) text += ' ';
        text += words[i];
    }
    if (end) *end = i;
    return text;
}

void sendHandshake() {
    uciSend("id name Orvek 2.2.2");
    uciSend("id author Dalquen");
    uciSend("option name Hash type spin default %d min 1 max %d", defaultTableMb, largestTableMb);
    uciSend("option name Clear Hash type button");
    uciSend("option name OwnBook type check default true");
    sendBookOptions();
    uciSend("option name Ponder type check default false");
    uciSend("option name UCI_LimitStrength type check default false");
    uciSend("option name UCI_Elo type spin default %d min %d max %d", defaultUciElo, weakestElo, strongestElo);
    uciSend("option name MultiPV type spin default 1 min 1 max %d", largestMultiPv);
    uciSend("option name UCI_ShowWDL type check default false");
    uciSend("%s", threadsOptionLine().c_str());
    sendChess960Option();
    uciSend("%s", weightOptionLine());
    uciSend("%s", searchOptionLine());
    uciSend("uciok");
}

// The table's present size in mebibytes, from its entry count (two arrays of
// 16-byte entries).
int tableMb() {
    long long bytes = 2LL * transpositionTable.entryCount * (long long)sizeof(HashEntry);
    return (int)(bytes >> 20);
}

bool parseMb(const std::string& text, int* value) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *value = atoi(text.c_str());
    return *value >= 1 && *value <= largestTableMb;
}

void setHash(const std::string& value) {
    int mb;
    if (!parseMb(value, &mb)) {
        uciSend("info string Hash must be a whole number from 1 to %d, not '%s'", largestTableMb, value.c_str());
        return;
    }
    int before = tableMb();
    if (createTable(mb)) {
        clearTable();
        uciSend("info string Hash %d MB", tableMb());
        return;
    }
    // createTable let the old table go: take the old size back.
    if (!createTable(before > 0 ? before : 1)) createTable(1);
    clearTable();
    uciSend("info string no memory for a %d MB table; Hash stays %d MB", mb, tableMb());
}

bool parseCheck(const std::string& value, bool* result) {
    std::string v = lowerCase(value);
    if (v != "true" && v != "false") return false;
    *result = v == "true";
    return true;
}

void setElo(const std::string& value) {
    bool digits = !value.empty() && value.size() <= 9 && value.find_first_not_of("0123456789") == std::string::npos;
    int elo = digits ? atoi(value.c_str()) : 0;
    if (!isValidElo(elo)) {
        uciSend("info string UCI_Elo must be a whole number from %d to %d, not '%s'", weakestElo, strongestElo,
                value.c_str());
        return;
    }
    strength.elo = elo;
}

void setMultiPv(const std::string& value) {
    bool digits = !value.empty() && value.size() <= 9 && value.find_first_not_of("0123456789") == std::string::npos;
    int lines = digits ? atoi(value.c_str()) : 0;
    if (lines < 1 || lines > largestMultiPv) {
        uciSend("info string MultiPV must be a whole number from 1 to %d, not '%s'", largestMultiPv, value.c_str());
        return;
    }
    uciSettings.multiPv = lines;
}

void setCheck(const char* name, const std::string& value, bool* option) {
    if (!parseCheck(value, option)) uciSend("info string %s must be true or false, not '%s'", name, value.c_str());
}

// "setoption name NAME [value VALUE]"; the name may hold spaces and is
// matched whatever its case.
void setOptionCommand(const std::vector<std::string>& words) {
    if (words.size() < 3 || words[1] != "name") {
        uciSend("info string setoption needs: setoption name NAME [value VALUE]");
        return;
    }
    size_t valueAt;
    std::string name = joinWords(words, 2, "value", &valueAt);
    std::string value = valueAt < words.size() ? joinWords(words, valueAt + 1, "", nullptr) : "";
    std::string key = lowerCase(name);
    if (key == "hash")
        setHash(value);
    else if (key == "clear hash")
        clearTable();
    else if (key == "ownbook")
        setCheck("OwnBook", value, &uciSettings.ownBook);
    else if (key == "ponder")
        setCheck("Ponder", value, &uciSettings.ponder);
    else if (key == "uci_limitstrength")
        setCheck("UCI_LimitStrength", value, &strength.limited);
    else if (key == "uci_elo")
        setElo(value);
    else if (key == "uci_showwdl")
        setCheck("UCI_ShowWDL", value, &uciSettings.showWdl);
    else if (key == "multipv")
        setMultiPv(value);
    else if (key == "threads")
        setThreadsOption(value);
    else if (key == "evalweights")
        setWeightOption(value);
    else if (key == "search")
        setSearchOption(value);
    else if (!setChess960Option(key, value) && !setBookOption(key, value))
        uciSend("info string unknown option: %s", name.c_str());
}

void newGameCommand() {
    resetPosition();
    setupPosition();
    sideToMove = White;
    clearSearchState();
    clearTable();
    // A new game, a new debug log, once the log holds a game: GUIs may send
    // "ucinewgame" several times before the first search of a game.
    static int searchesLogged = 0;
    if (uciSearchCount != searchesLogged) chooseLogFile();
    searchesLogged = uciSearchCount;
}

// Sets up the position a "position" command describes; false with the
// reason when any part of it is refused.
bool setUpPosition(const std::vector<std::string>& words, std::string& reason) {
    // The book's count of fruitless probes belongs to the game, not to one
    // of its positions: only "ucinewgame" clears it.
    int32_t bookMisses = position.bookMissCount;
    size_t i = 2;
    if (words.size() >= 2 && words[1] == "startpos") {
        resetPosition();
        setupPosition();
        sideToMove = White;
    } else if (words.size() >= 2 && words[1] == "fen") {
        std::string fen = joinWords(words, 2, "moves", &i);
        char error[128];
        if (!loadFen(fen.c_str(), error)) {
            reason = error;
            return false;
        }
    } else {
        reason = "expected startpos or fen";
        return false;
    }
    position.bookMissCount = bookMisses;
    if (i < words.size()) {
        if (words[i] != "moves") {
            reason = "expected moves, not " + words[i];
            return false;
        }
        for (i++; i < words.size(); i++) {
            if (!playUserMove(words[i].c_str(), outputText)) {
                reason = outputText;
                return false;
            }
        }
    }
    return true;
}

// The whole command is refused on any error: the previous position stays.
void positionCommand(const std::vector<std::string>& words) {
    static Position saved;
    saved = position;
    int savedSide = sideToMove;
    std::string reason;
    if (setUpPosition(words, reason)) return;
    position = saved;
    sideToMove = savedSide;
    uciSend("info string position refused (%s); the previous position stays", reason.c_str());
}

void debugCommand(const std::vector<std::string>& words) {
    if (words.size() == 2 && (words[1] == "on" || words[1] == "off"))
        uciSettings.debug = words[1] == "on";
    else
        uciSend("info string debug takes on or off");
}

// One command line; false on "quit".
bool handleLine(const std::string& line) {
    std::vector<std::string> words = splitWords(line);
    if (words.empty()) return true;
    const std::string& command = words[0];
    if (command == "quit") return false;
    if (command == "uci")
        sendHandshake();
    else if (command == "isready")
        uciSend("readyok");
    else if (command == "debug")
        debugCommand(words);
    else if (command == "setoption")
        setOptionCommand(words);
    else if (command == "ucinewgame")
        newGameCommand();
    else if (command == "position")
        positionCommand(words);
    else if (command == "go")
        return goCommand(words);
    else if (command == "stop" || command == "ponderhit") {
        // Late for a search that has already answered: nothing to do.
    } else
        uciSend("info string unknown command: %s", line.c_str());
    return true;
}

bool nextLine(std::string& line) {
    if (!laterLines.empty()) {
        line = laterLines.front();
        laterLines.pop_front();
        return true;
    }
    return readUciLine(line);
}

}  // namespace

std::string lowerCase(std::string text) {
    for (char& c : text) c = (char)tolower((unsigned char)c);
    return text;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (isspace((unsigned char)c)) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

bool readUciLine(std::string& line) {
    static char buffer[lineSize];
    if (!readInputLine(buffer, sizeof buffer)) return false;
    logLine("entree: %s", buffer);
    line = buffer;
    // A line that fills the buffer lost its end: refuse it whole rather than
    // act on part of it (a cut "position" would be another position).
    if (line.size() >= sizeof buffer - 1) line = "(line too long)";
    return true;
}

void keepForLater(const std::string& line) { laterLines.push_back(line); }

bool isUciEntry(const char* token) { return !frontEnd.editMode && strcmp(token, "uci") == 0; }

void runUci() {
    // The console prompt may already stand on this line.
    if (!frontEnd.xboardMode) printf("\n");
    frontEnd.force = false;
    frontEnd.analyzeMode = false;
    frontEnd.engineToMove = false;
    uciSettings = UciSettings{false, true, false};
    strength = StrengthSetting{false, defaultUciElo};
    resetChess960Option();
    laterLines.clear();
    logLine("Interface graphique: UCI");
    sendHandshake();
    std::string line;
    while (nextLine(line))
        if (!handleLine(line)) break;
    logLine("Fin UCI.");
}
