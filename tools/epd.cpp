// orvek-tool epd FILE [--ms N | --depth D] [--threads N] [--multipv N]
//                     [--engine CMD]
// Runs every position of an EPD test suite with a fixed time or depth and
// prints, per position, the move found and whether it solves the position,
// then the solved count, the points, the median depth and the time. With
// --engine the same positions go to another UCI engine instead, so that
// both runs come from the same command line and the same scoring.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "board/movegen.h"
#include "board/position.h"
#include "book/book.h"
#include "platform/log.h"
#include "search/multipv.h"
#include "search/stats.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "tools/epdfile.h"
#include "tools/tool.h"
#include "tools/uciengine.h"

namespace {

// Runs a test suite position by position: the arguments become settings, and each readable line is
// searched either by the built-in search or by a UCI engine process. Both kinds of search fill the
// same outcome structure, so counting, printing and the closing summary do not depend on who
// searched. The position itself is shared global state: reading a suite line sets it up, and the
// search, the move lookup and the move text then work on it. An outcome must therefore be handled
// before the next line is read. Results go to standard output, progress and errors to standard
// error.
const int defaultMs = 1000;
const int epdTableMb = 64;
// What this build can search with; a larger value asked for is refused
// rather than run as less.
const int supportedThreads = largestThreadCount;
const int supportedMultiPv = largestMultiPv;
// How much longer than its time an engine may take before it is stopped.
const int engineGraceMs = 10000;
// One hour. A fixed-depth search in another engine has no time of its own, so this is the limit
// after which it is told to stop.
const int depthSearchMs = 3600 * 1000;
const int maxReportedDepth = 127;

// After parseSettings succeeds, exactly one of ms and depth is nonzero, and that decides the kind
// of limit. An empty engine selects the built-in search.
struct EpdSettings {
    std::string file;
    int ms = 0, depth = 0;
    int threads = 1, multiPv = 1;
    std::string engine;
};

// A move of 0 means that no usable move was found. It is printed as "none".
struct EpdOutcome {
    Move move = 0;
    int depth = 0;
    long long ms = 0;
};

// withAnswer counts the positions that have bm or am and is the denominator for solved. skipped
// counts lines that could not be read, which are not part of positions.
struct EpdTotals {
    int positions = 0, withAnswer = 0, solved = 0, skipped = 0;
    long long points = 0, maxPoints = 0;
    std::vector<int> depths;
    long long ms = 0;
};

int usage() {
    fprintf(stderr,
            "usage: orvek-tool epd FILE [--ms N | --depth D] [--threads N] [--multipv N] [--engine CMD]\n"
            "  --ms N        milliseconds per position (default %d)\n"
            "  --depth D     a fixed depth per position (1..%d) instead\n"
            "  --engine CMD  run the positions on another UCI engine instead of ours\n",
            defaultMs, maxSearchPly - 1);
    return 2;
}

// False after printing why.
bool parseSettings(int argc, char** argv, EpdSettings& s) {
    // Options and the file name may come in any order. An option that takes a value advances i
    // itself, so the value is never looked at as an argument of its own.
    for (int i = 0; i < argc; i++) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--ms" || a == "--depth" || a == "--threads" || a == "--multipv") {
            int low = 1, high = a == "--ms" ? 24 * 3600 * 1000 : a == "--depth" ? maxSearchPly - 1 : 1024;
            int* target = a == "--ms" ? &s.ms : a == "--depth" ? &s.depth : a == "--threads" ? &s.threads : &s.multiPv;
            // hasValue is tested first, so argv is not read past its end when the option is the
            // last argument.
            if (!hasValue || !readNumber(argv[++i], low, high, target)) {
                fprintf(stderr, "orvek-tool epd: %s needs a whole number from %d to %d\n", a.c_str(), low, high);
                return false;
            }
        } else if (a == "--engine") {
            // An empty command is refused because an empty engine string later means the built-in
            // search.
            if (!hasValue || !*argv[i + 1]) {
                fprintf(stderr, "orvek-tool epd: --engine needs a command\n");
                return false;
            }
            s.engine = argv[++i];
        } else if (a.rfind("--", 0) == 0 || !s.file.empty()) {
            // Reached for an unknown option and also for a second file name.
            fprintf(stderr, "orvek-tool epd: unexpected argument '%s'\n", a.c_str());
            return false;
        } else {
            s.file = a;
        }
    }
    if (s.file.empty()) {
        usage();
        return false;
    }
    // Accepted values start at 1, so nonzero means that the option was given.
    if (s.ms && s.depth) {
        fprintf(stderr, "orvek-tool epd: give --ms or --depth, not both\n");
        return false;
    }
    if (s.threads > supportedThreads) {
        fprintf(stderr, "orvek-tool epd: --threads %d: more than %d search threads are not available in this build\n",
                s.threads, supportedThreads);
        return false;
    }
    if (s.multiPv > supportedMultiPv) {
        fprintf(stderr, "orvek-tool epd: --multipv %d: more than %d lines are not available in this build\n",
                s.multiPv, supportedMultiPv);
        return false;
    }
    // The default comes after the check for both limits; set earlier, it would make every --depth
    // run look like a conflict.
    if (!s.ms && !s.depth) s.ms = defaultMs;
    return true;
}

// The steady clock does not jump when the system time is changed. Parts of a millisecond are cut
// off.
long long elapsedMs(std::chrono::steady_clock::time_point since) {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now() - since).count();
}

// The event callback receives only the event and the depth, so the depth reached travels back to
// searchOurs through this variable. It is reset before each search and read after it.
int completedDepth;

void noteIteration(ThinkEvent event, int depth) {
    // An iteration reported once time is up or a stop was requested is not counted, so the depth
    // shown is the last one finished within the limit.
    if (event == ThinkIterationDone && !timeUp && !stopRequested) completedDepth = depth;
}

// Our own search of the position set up, from an empty table.
EpdOutcome searchOurs(const EpdSettings& s) {
    clearTable();
    stopRequested = 0;
    clearSearchState();
    thinkLimits = ThinkLimits{s.depth, false, false, s.ms > 0, true};
    // The budget is in hundredths of a second: --ms 1000 gives 100. Values below 10 would divide
    // to 0, so they are raised to 1, which is 10 ms. With a fixed depth both limits are 0.
    thinkLimits.budgetCs = thinkLimits.hardLimitCs = s.ms > 0 ? std::max(1, s.ms / 10) : 0;
    thinkLimits.onEvent = noteIteration;
    thinkLimits.multiPv = s.multiPv;   // the move found is line 1's
    thinkLimits.threads = s.threads;
    thinkLimits.profile = toolProfile;
    completedDepth = 0;
    // The clock starts after the table is cleared, so that work is not charged to the position.
    auto start = std::chrono::steady_clock::now();
    think(sideToMove);
    EpdOutcome outcome;
    outcome.ms = elapsedMs(start);
    outcome.move = pvRows[1][0].move;
    outcome.depth = completedDepth;
    return outcome;
}

// The legal move of the position set up whose coordinate text is `text`.
Move legalMoveNamed(const std::string& text) {
    static MoveList list;
    // The list is static and keeps its count between calls, so it has to be emptied before the
    // moves are generated.
    list.count = 0;
    generateLegalMoves(1, sideToMove, list);
    for (int i = 0; i < list.count; i++) {
        char name[8];
        moveText(list.entries[i].move, name, true);
        if (text == name) return list.entries[i].move;
    }
    return 0;
}

// The other engine's search of the record's position; false when it does
// not answer.
bool searchTheirs(UciEngine& engine, const EpdSettings& s, const EpdRecord& record, EpdOutcome& outcome,
                  std::string& error) {
    std::string line;
    // The engine gets the position as text, while its answer is looked up in our own position, so
    // the same record must be set up here too. Waiting for readyok keeps the engine's preparation
    // out of the measured time.
    if (!sendToEngine(engine, "ucinewgame") || !sendToEngine(engine, "position fen " + record.fen) ||
        !sendToEngine(engine, "isready") || !waitForEngine(engine, "readyok", line, engineGraceMs)) {
        error = "does not answer isready";
        return false;
    }
    auto start = std::chrono::steady_clock::now();
    std::string go = s.ms ? "go movetime " + std::to_string(s.ms) : "go depth " + std::to_string(s.depth);
    if (!sendToEngine(engine, go)) {
        error = "has ended";
        return false;
    }
    // With --ms 1000 the engine has 11000 ms before it is told to stop.
    int limit = s.ms ? s.ms + engineGraceMs : depthSearchMs;
    bool stopSent = false;
    for (;;) {
        // The timeout is what remains of the limit, and at least 1 ms even when other lines have
        // used it up.
        if (!readEngineLine(engine, line, std::max(1, limit - (int)elapsedMs(start)))) {
            // A failed read before the limit is not a timeout, so waiting longer is pointless.
            // After the limit the engine gets one "stop" and another grace period, 21000 ms in all
            // for --ms 1000; a second failure ends the attempt.
            if (stopSent || elapsedMs(start) < limit) {
                error = "gives no bestmove";
                return false;
            }
            sendToEngine(engine, "stop");
            stopSent = true;
            limit += engineGraceMs;
            continue;
        }
        std::vector<std::string> words;
        size_t at = 0;
        while (at < line.size()) {
            size_t end = line.find_first_of(" \t", at);
            if (end == std::string::npos) end = line.size();
            if (end > at) words.push_back(line.substr(at, end - at));
            // For the last word end is the line's size, so at passes it and the loop ends.
            // Repeated blanks give no empty words.
            at = end + 1;
        }
        if (words.empty()) continue;
        if (words[0] == "info") {
            // A depth beyond any search (Stockfish's 245 for a mate found at
            // once) says nothing of the depth searched.
            for (size_t i = 1; i + 1 < words.size(); i++)
                if (words[i] == "depth" && atoi(words[i + 1].c_str()) <= maxReportedDepth)
                    outcome.depth = atoi(words[i + 1].c_str());
        } else if (words[0] == "bestmove") {
            outcome.ms = elapsedMs(start);
            // A bestmove without a move, or with text that matches no legal move, becomes 0 and
            // does not end the run.
            outcome.move = words.size() > 1 ? legalMoveNamed(words[1]) : 0;
            return true;
        }
    }
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

void printPosition(int number, const EpdRecord& record, const EpdOutcome& outcome, const std::string& found) {
    const char* verdict = !hasAnswer(record) ? "-" : solves(record, outcome.move) ? "solved" : "missed";
    std::string name = record.id.empty() ? "line " + std::to_string(record.line) : record.id;
    printf("%4d  %-22s %-8s %-7s depth %2d  %6lld ms", number, name.c_str(), found.c_str(), verdict,
           outcome.depth, outcome.ms);
    if (!record.bestText.empty()) printf("  bm %s", joined(record.bestText).c_str());
    if (!record.avoidText.empty()) printf("  am %s", joined(record.avoidText).c_str());
    if (!record.points.empty()) printf("  points %d/%d", pointsOf(record, outcome.move), maxPoints(record));
    printf("\n");
    fflush(stdout);
}

void printProgress(const EpdTotals& totals, bool last) {
    // On a terminal the carriage return makes each report overwrite the one before; when
    // redirected, each report gets its own line.
    static bool terminal = isatty(2);
    fprintf(stderr, "%sepd: %d positions, %d of %d solved, %.1f s%s", terminal ? "\r" : "", totals.positions,
            totals.solved, totals.withAnswer, totals.ms / 1000.0, terminal && !last ? "" : "\n");
    fflush(stderr);
}

void countOutcome(EpdTotals& totals, const EpdRecord& record, const EpdOutcome& outcome) {
    totals.positions++;
    // Positions without bm or am still add to the count, depth and time. If 8 of 10 positions have
    // an answer, the summary reads "solved N of 8".
    if (hasAnswer(record)) totals.withAnswer++;
    if (solves(record, outcome.move)) totals.solved++;
    totals.points += pointsOf(record, outcome.move);
    totals.maxPoints += maxPoints(record);
    totals.depths.push_back(outcome.depth);
    totals.ms += outcome.ms;
}

// Takes a copy because sorting would disturb the caller's order. Depths 9, 12, 15, 20 give (12 +
// 15) / 2.0 = 13.5; an odd count gives the middle value.
double medianDepth(std::vector<int> depths) {
    if (depths.empty()) return 0;
    std::sort(depths.begin(), depths.end());
    size_t n = depths.size();
    return n % 2 ? depths[n / 2] : (depths[n / 2 - 1] + depths[n / 2]) / 2.0;
}

void printSummary(const EpdSettings& s, const EpdTotals& totals, const std::string& engineName) {
    printf("engine %s\n", engineName.c_str());
    if (s.ms)
        printf("limit %d ms per position\n", s.ms);
    else
        printf("limit depth %d\n", s.depth);
    printf("positions %d (%d bad lines skipped)\n", totals.positions, totals.skipped);
    printf("solved %d of %d\n", totals.solved, totals.withAnswer);
    if (totals.maxPoints > 0) printf("points %lld of %lld\n", totals.points, totals.maxPoints);
    printf("median depth %g\n", medianDepth(totals.depths));
    printf("time %.1f s\n", totals.ms / 1000.0);
}

}  // namespace

// Returns 2 for bad arguments, 1 when the run cannot start or the engine fails midway, and 0
// otherwise, however many positions were missed.
int toolEpd(int argc, char** argv) {
    EpdSettings settings;
    if (!parseSettings(argc, argv, settings)) return 2;
    std::ifstream in(settings.file, std::ios::binary);
    if (!in) {
        fprintf(stderr, "orvek-tool epd: cannot open %s\n", settings.file.c_str());
        return 1;
    }
    if (!toolSetup(nullptr)) return 1;
    logFileName[0] = 0;   // the tool writes no debug log
    // Starting fewer threads than asked ends the run, since its results would not belong to the
    // settings given.
    if (settings.engine.empty() && setSearchThreads(settings.threads) < settings.threads) {
        fprintf(stderr, "orvek-tool epd: only %d of %d search threads could be started\n", searchThreadCount(),
                settings.threads);
        return 1;
    }
    UciEngine engine;
    std::string engineName = "Orvek 2.2.2 (orvek-tool)";
    if (!settings.engine.empty()) {
        std::string error;
        if (!startUciEngine(settings.engine, engine, error)) {
            fprintf(stderr, "orvek-tool epd: %s\n", error.c_str());
            return 1;
        }
        engineName = engine.name;
        // The same search as ours: threads and lines as asked, where the
        // engine has the option.
        if (engineHasOption(engine, "Threads"))
            sendToEngine(engine, "setoption name Threads value " + std::to_string(settings.threads));
        if (engineHasOption(engine, "MultiPV"))
            sendToEngine(engine, "setoption name MultiPV value " + std::to_string(settings.multiPv));
    } else if (!createTable(epdTableMb)) {
        fprintf(stderr, "orvek-tool epd: cannot allocate the transposition table\n");
        return 1;
    }

    EpdTotals totals;
    std::string text;
    int lineNumber = 0;
    int status = 0;
    while (std::getline(in, text)) {
        // Blank and comment lines count too, so the numbers in messages match the file.
        lineNumber++;
        // The file is opened in binary mode, so lines with Windows endings still carry their
        // carriage return.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        EpdRecord record;
        std::string error;
        if (!readEpdLine(text, lineNumber, record, error)) {
            // An empty error marks a blank or comment line, which is passed over without being
            // counted as bad.
            if (!error.empty()) {
                fprintf(stderr, "%s:%d: %s; line skipped\n", settings.file.c_str(), lineNumber, error.c_str());
                totals.skipped++;
            }
            continue;
        }
        EpdOutcome outcome;
        if (settings.engine.empty()) {
            outcome = searchOurs(settings);
        } else if (!searchTheirs(engine, settings, record, outcome, error)) {
            fprintf(stderr, "orvek-tool epd: %s %s at line %d; run ended\n", engine.name.c_str(), error.c_str(),
                    lineNumber);
            // Leaves the loop rather than the function, so the positions already done are still
            // summarised and the engine is shut down.
            status = 1;
            break;
        }
        // The search leaves the position as it found it.
        std::string found = outcome.move ? sanText(outcome.move, 1, sideToMove) : "none";
        // Counting comes first because the updated total is the number printed with the position.
        countOutcome(totals, record, outcome);
        printPosition(totals.positions, record, outcome, found);
        printProgress(totals, false);
    }
    // On a terminal the last progress report has no line end, so one is added before the summary.
    if (isatty(2)) fprintf(stderr, "\n");
    printSummary(settings, totals, engineName);
    if (settings.engine.empty())
        destroyTable();
    else
        stopUciEngine(engine);
    return status;
}
