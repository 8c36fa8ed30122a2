// UCI "go": its parameters, the time budget for the clocks GUIs use, the
// search through the root search's hooks, the input that arrives while it
// runs (stop, isready, ponderhit, quit; the rest waits), and pondering.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "board/castling.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/net.h"
#include "eval/weights.h"
#include "frontend/boardlog.h"
#include "frontend/searchchoice.h"
#include "frontend/state.h"
#include "frontend/threadchoice.h"
#include "frontend/uci.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/log.h"
#include "search/stats.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

int uciSearchCount = 0;

namespace {

// Kept back from the clock for the GUI, the pipes and the process, and for
// the engine's own 10-millisecond clock tick.
const int latencyMs = 40;
// Moves a sudden-death clock is shared over: the share shrinks with the
// clock, so it never runs out, and the increment comes on top.
const int suddenDeathMoves = 30;
const int longestControl = 50;

// The search under way.
struct SearchSession {
    GoParameters go;
    UciBudget clock;     // the budget for our own clock
    bool pondering;      // "go ponder" before its "ponderhit"
    bool stopped;        // "stop" came, or the input ended
    bool quit;
};
SearchSession session;

bool parseNumber(const std::string& text, long long* value) {
    if (text.empty() || text.size() > 18) return false;
    size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (start == text.size() || text.find_first_not_of("0123456789", start) != std::string::npos) return false;
    *value = strtoll(text.c_str(), nullptr, 10);
    return true;
}

bool isGoKeyword(const std::string& word) {
    static const char* const keywords[] = {"wtime", "btime",  "winc",     "binc",   "movestogo",  "movetime",
                                           "depth", "nodes",  "mate",     "infinite", "ponder", "searchmoves"};
    for (const char* k : keywords)
        if (word == k) return true;
    return false;
}

// The value after a keyword; times below 0 count as 0, everything is held
// within what the engine's counters can take.
bool readValue(const std::vector<std::string>& words, size_t& i, long long low, long long high, long long* value) {
    const std::string& name = words[i];
    if (i + 1 >= words.size() || !parseNumber(words[i + 1], value)) {
        uciSend("info string go: %s needs a number%s%s", name.c_str(), i + 1 < words.size() ? ", not " : "",
                i + 1 < words.size() ? words[i + 1].c_str() : "");
        if (i + 1 < words.size() && !isGoKeyword(words[i + 1])) i++;
        return false;
    }
    i++;
    *value = std::min(std::max(*value, low), high);
    return true;
}

// Keeps the root moves that "searchmoves" names; when it names none of
// them, all stay.
void keepSearchMoves(MoveList& list) {
    const std::vector<std::string>& wanted = session.go.searchMoves;
    MoveList kept;
    kept.count = 0;
    for (int i = 0; i < list.count; i++) {
        char text[8];
        moveText(list.entries[i].move, text, true);
        if (std::find(wanted.begin(), wanted.end(), text) != wanted.end()) kept.entries[kept.count++] = list.entries[i];
    }
    if (kept.count == 0) {
        uciSend("info string searchmoves names no legal move: all moves are searched");
        return;
    }
    for (int i = 0; i < kept.count; i++) list.entries[i] = kept.entries[i];
    list.count = kept.count;
}

int toCs(int ms) { return std::max(1, ms / 10); }

// "ponderhit": the guess was right, our clock runs from now. The time spent
// pondering counts toward the budget (measured from the search's start), so
// a long ponder leaves little to add; the hard limit is counted from now.
void startOwnClock() {
    session.pondering = false;
    if (session.clock.budget <= 0) return;
    int spentCs = centiseconds() - searchStartCs;
    thinkLimits.hardLimitCs = spentCs + toCs(session.clock.hard);
    timeBudget = std::min(toCs(session.clock.budget), thinkLimits.hardLimitCs);
    timeextension = 0;
    thinkLimits.useClock = true;
}

// A line that came during the search; true when it ends the search.
bool answerDuringSearch(const std::string& line) {
    std::vector<std::string> words = splitWords(line);
    const std::string command = words.empty() ? "" : words[0];
    if (command == "isready") {
        uciSend("readyok");
    } else if (command == "stop") {
        session.stopped = true;
        return true;
    } else if (command == "ponderhit") {
        if (session.pondering) startOwnClock();
    } else if (command == "quit") {
        session.quit = true;
        return true;
    } else if (!words.empty()) {
        keepForLater(line);
    }
    return false;
}

// The search's input hook: reads what is waiting; true ends the search.
bool onSearchInput() {
    while (inputPending()) {
        std::string line;
        // The end of the input: nobody waits for more than the move.
        if (!readUciLine(line)) {
            session.stopped = true;
            return true;
        }
        if (answerDuringSearch(line)) return true;
    }
    return false;
}

// After "go infinite" or "go ponder" the GUI expects no bestmove before its
// "stop" (or "ponderhit"), even when the search has nothing more to do.
void waitForStop() {
    while (!session.stopped && !session.quit && (session.go.infinite || session.pondering)) {
        std::string line;
        if (!readUciLine(line)) {
            session.stopped = true;
            break;
        }
        answerDuringSearch(line);
    }
}

void onThinkEvent(ThinkEvent event, int depth) { reportThinkEvent(event, depth); }

ThinkLimits limitsFor(const GoParameters& go, UciBudget clock) {
    ThinkLimits limits{0, true, false, false, true};
    // "go mate N" has no depth of its own: the search stops at a mate found.
    limits.maxDepth = std::min(go.depth, maxSearchPly - 1);
    limits.multiPv = uciSettings.multiPv;
    limits.threads = chosenThreads();
    limits.profile = chosenProfile();
    bool waits = go.infinite || go.ponder;
    // The book plays games: on a clock or a move time, not in analysis.
    limits.useBook = uciSettings.ownBook && !chess960Rules && !waits && go.searchMoves.empty() && clock.budget > 0;
    limits.useClock = clock.budget > 0 && !waits;
    limits.budgetCs = clock.budget > 0 ? toCs(clock.budget) : 0;
    limits.hardLimitCs = clock.hard > 0 ? toCs(clock.hard) : 0;
    limits.incrementCs = clock.increment / 10;
    limits.nodeLimit = go.nodes;
    limits.onInput = onSearchInput;
    limits.onEvent = onThinkEvent;
    if (!go.searchMoves.empty()) limits.filterRootMoves = keepSearchMoves;
    // An analysis shows what the search finds; games get the level asked for.
    if (!go.infinite) applyStrengthLevel(limits);
    return limits;
}

UciBudget clockFor(const GoParameters& go, int side) {
    int timeLeft = side == White ? go.wtime : go.btime;
    int increment = side == White ? go.winc : go.binc;
    return uciTimeBudget(timeLeft, increment, go.movesToGo, go.moveTime);
}

}  // namespace

UciBudget uciTimeBudget(int timeLeft, int increment, int movesToGo, int moveTime) {
    UciBudget clock = {0, 0};
    if (timeLeft >= 0) {
        int reserve = latencyMs + timeLeft / 40;
        int usable = std::max(0, timeLeft - reserve);
        int moves = movesToGo > 0 ? std::min(movesToGo, longestControl) : suddenDeathMoves;
        // No move, whatever the extension, takes more than three quarters of
        // what is usable: not even the last before a new control, where a
        // whole-clock move left the GUI's own latency a few milliseconds.
        clock.hard = usable * 3 / 4;
        long long share = usable / moves + (long long)std::max(0, increment);
        clock.budget = (int)std::min<long long>(share, clock.hard);
        clock.increment = std::max(0, increment);
    }
    if (moveTime >= 0) {
        clock.increment = 0;
        int planned = std::max(moveTime / 2, moveTime - latencyMs);
        clock.budget = clock.hard = clock.budget > 0 ? std::min(planned, clock.hard) : planned;
    }
    if (timeLeft >= 0 || moveTime >= 0) {
        // Too little left to plan with: the smallest step of the clock.
        clock.budget = std::max(clock.budget, 1);
        clock.hard = std::max(clock.hard, clock.budget);
    }
    return clock;
}

GoParameters parseGo(const std::vector<std::string>& words) {
    GoParameters go;
    const long long longestMs = INT_MAX / 2;
    for (size_t i = 1; i < words.size(); i++) {
        const std::string& w = words[i];
        long long v;
        if (w == "wtime" && readValue(words, i, 0, longestMs, &v)) go.wtime = (int)v;
        else if (w == "btime" && readValue(words, i, 0, longestMs, &v)) go.btime = (int)v;
        else if (w == "winc" && readValue(words, i, 0, longestMs, &v)) go.winc = (int)v;
        else if (w == "binc" && readValue(words, i, 0, longestMs, &v)) go.binc = (int)v;
        else if (w == "movestogo" && readValue(words, i, 0, 10000, &v)) go.movesToGo = (int)v;
        else if (w == "movetime" && readValue(words, i, 0, longestMs, &v)) go.moveTime = (int)v;
        else if (w == "depth" && readValue(words, i, 1, maxSearchPly - 1, &v)) go.depth = (int)v;
        else if (w == "mate" && readValue(words, i, 1, maxSearchPly, &v)) go.mate = (int)v;
        else if (w == "nodes" && readValue(words, i, 1, UINT32_MAX, &v)) go.nodes = (uint32_t)v;
        else if (w == "infinite") go.infinite = true;
        else if (w == "ponder") go.ponder = true;
        else if (w == "searchmoves") {
            for (; i + 1 < words.size() && !isGoKeyword(words[i + 1]); i++) go.searchMoves.push_back(words[i + 1]);
        } else if (!isGoKeyword(w)) {
            uciSend("info string go: unknown parameter %s", w.c_str());
        }
    }
    return go;
}

bool goCommand(const std::vector<std::string>& words) {
    uint32_t startMs = tickMilliseconds();
    int side = sideToMove;
    session = SearchSession();
    uciSearchCount++;
    session.go = parseGo(words);
    session.clock = clockFor(session.go, side);
    session.pondering = session.go.ponder;
    if (uciSettings.debug)
        uciSend("info string budget %d ms, hard limit %d ms%s", session.clock.budget, session.clock.hard,
                session.pondering ? " (from ponderhit)" : "");

    // The table keeps what the game's earlier searches learned; only
    // "ucinewgame" and "Clear Hash" empty it. Right after those, "go depth D"
    // gives the developer tool's move and node count.
    newSearchAge();
    clearSearchState();
    logBoard();
    logText("");
    ThinkLimits saved = thinkLimits;
    thinkLimits = limitsFor(session.go, session.clock);
    if (uciSettings.debug)
        uciSend("info string search %s, weights %s", profileName(thinkLimits.profile),
                thinkLimits.profile == FullSearch && netEvaluation ? "net" : weightSetName());
    beginSearchReport(startMs);
    searchStartCs = centiseconds();
    int result = think(side);
    int legalCount = position.moveLists[1].count;
    if (!session.quit) waitForStop();
    if (!session.quit) reportBestMove(result, side, legalCount, session.go.mate);
    thinkLimits = saved;
    return !session.quit;
}
