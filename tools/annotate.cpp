// orvek-tool annotate GAMES.pgn [-o OUT.pgn] [--ms N | --depth D]
//                     [--threads N] [--search classic|full] [--graph DIR]
// Reviews every game of a PGN file: each position searched once, an
// [%eval] after each move, the marks ?!, ? and ?? where a move gave away a
// share of its side's expected score (search/wdl.h), the engine's better
// line after a marked move, and per side the average loss, the marks and an
// accuracy in the game's first comment. Games go to standard output, or to
// OUT.pgn through a temporary file and a rename (OUT.pgn may be the input).
// A game with a fault is reported as FILE:LINE: reason and copied as it
// was. Ctrl-C ends the run after the game under way: the games finished
// are written annotated, the others as they were.
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/log.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "tools/annotate.h"
#include "tools/tool.h"

namespace {

const int defaultMs = 1000;
const int annotateTableMb = 64;
const int barWidth = 30;

struct AnnotateSettings {
    std::string file, out, graphDir;
    ReviewLimits limits;
    int threads = 1;
};

void onInterrupt(int) {
    reviewInterrupted = 1;
    stopRequested.store(1);
}

int usage() {
    fprintf(stderr,
            "usage: orvek-tool annotate GAMES.pgn [-o OUT.pgn] [--ms N | --depth D] [--threads N]\n"
            "                           [--search classic|full] [--graph DIR]\n"
            "  --ms N       milliseconds per position (default %d)\n"
            "  --depth D    a fixed depth per position (1..%d) instead\n"
            "  --graph DIR  an SVG evaluation graph per game into DIR\n",
            defaultMs, maxSearchPly - 1);
    return 2;
}

// "--search" is the tool's "-search", which the dispatcher takes out.
bool parseSettings(int argc, char** argv, AnnotateSettings& s) {
    for (int i = 0; i < argc; i++) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--ms" || a == "--depth" || a == "--threads") {
            int high = a == "--ms" ? 24 * 3600 * 1000 : a == "--depth" ? maxSearchPly - 1 : largestThreadCount;
            int* target = a == "--ms" ? &s.limits.ms : a == "--depth" ? &s.limits.depth : &s.threads;
            if (!hasValue || !readNumber(argv[++i], 1, high, target)) {
                fprintf(stderr, "orvek-tool annotate: %s needs a whole number from 1 to %d\n", a.c_str(), high);
                return false;
            }
        } else if (a == "--search") {
            char option[] = "-search";
            char* pair[] = {option, hasValue ? argv[++i] : option};
            if (takeSearchOption(2, pair) < 0) return false;
        } else if (a == "-o" || a == "--graph") {
            if (!hasValue || !*argv[i + 1]) {
                fprintf(stderr, "orvek-tool annotate: %s needs a name\n", a.c_str());
                return false;
            }
            (a == "-o" ? s.out : s.graphDir) = argv[++i];
        } else if (a.rfind("-", 0) == 0 || !s.file.empty()) {
            fprintf(stderr, "orvek-tool annotate: unexpected argument '%s'\n", a.c_str());
            return false;
        } else {
            s.file = a;
        }
    }
    if (s.file.empty()) {
        usage();
        return false;
    }
    if (s.limits.ms && s.limits.depth) {
        fprintf(stderr, "orvek-tool annotate: give --ms or --depth, not both\n");
        return false;
    }
    if (!s.limits.ms && !s.limits.depth) s.limits.ms = defaultMs;
    return true;
}

// Where the games go: standard output, or a temporary file beside OUT
// that takes its name at the end.
struct Output {
    FILE* file = stdout;
    std::string temporary, name;
};

bool openOutput(const std::string& name, Output& out) {
    if (name.empty()) return true;
    out.name = name;
    out.temporary = name + ".XXXXXX";
    int fd = mkstemp(&out.temporary[0]);
    // The temporary file is private; the result gets the mode of the file
    // it replaces, or that of a new file.
    struct stat existing;
    mode_t mask = umask(0);
    umask(mask);
    if (fd >= 0) fchmod(fd, stat(name.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0666 & ~mask);
    out.file = fd < 0 ? nullptr : fdopen(fd, "w");
    if (!out.file) {
        fprintf(stderr, "orvek-tool annotate: cannot create %s: %s\n", out.temporary.c_str(), strerror(errno));
        return false;
    }
    return true;
}

bool closeOutput(Output& out) {
    bool ok = fflush(out.file) == 0 && !ferror(out.file);
    if (out.name.empty()) return ok;
    ok = fclose(out.file) == 0 && ok;
    if (ok && rename(out.temporary.c_str(), out.name.c_str()) == 0) return true;
    fprintf(stderr, "orvek-tool annotate: cannot write %s: %s\n", out.name.c_str(), strerror(errno));
    remove(out.temporary.c_str());
    return false;
}

// The progress bar: the games, the positions and the time left.
struct Progress {
    int games = 0, game = 0;
    long long positions = 0, done = 0, gameStart = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    int ms = 0;
    bool terminal = false;
};
Progress progress;

void showProgress(int done, int total) {
    progress.done = progress.gameStart + done;
    if (!progress.terminal) return;
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - progress.start).count();
    long long left = progress.positions - progress.done;
    double perPosition = progress.ms ? progress.ms / 1000.0 : progress.done ? elapsed / progress.done : 0;
    int secondsLeft = (int)(left * perPosition + 0.5);
    int filled = progress.positions ? (int)(barWidth * progress.done / progress.positions) : barWidth;
    fprintf(stderr, "\r[%s%s] game %d/%d, position %d/%d, %d:%02d left ", std::string(filled, '#').c_str(),
            std::string(barWidth - filled, '-').c_str(), progress.game, progress.games, done, total,
            secondsLeft / 60, secondsLeft % 60);
    fflush(stderr);
}

void endProgressLine() {
    if (progress.terminal) fprintf(stderr, "\r%*s\r", barWidth + 60, "");
}

std::string engineNote(const AnnotateSettings& s) {
    char text[128];
    if (s.limits.ms)
        snprintf(text, sizeof text, "Orvek 2.2.2 (%s search), %.2f s a position", toolProfile == FullSearch ? "full" : "classic",
                 s.limits.ms / 1000.0);
    else
        snprintf(text, sizeof text, "Orvek 2.2.2 (%s search), depth %d", toolProfile == FullSearch ? "full" : "classic",
                 s.limits.depth);
    return text;
}

// The graph's file: the game's number and players, letters and digits only.
std::string graphName(const std::string& dir, int number, const PgnGame& game) {
    char prefix[16];
    snprintf(prefix, sizeof prefix, "%03d", number);
    std::string name = prefix;
    for (const std::string* player : {&game.white, &game.black}) {
        std::string part;
        for (char c : *player)
            if (isalnum((unsigned char)c)) part += c;
        name += "-" + (part.empty() ? std::string("unknown") : part.substr(0, 30));
    }
    return dir + "/" + name + ".svg";
}

bool writeGraph(const std::string& path, const PgnGame& game, const GameReview& review) {
    FILE* file = fopen(path.c_str(), "w");
    std::string svg = reviewGraph(game, review);
    bool ok = file && fwrite(svg.data(), 1, svg.size(), file) == svg.size();
    if (file) ok = fclose(file) == 0 && ok;
    if (!ok) fprintf(stderr, "orvek-tool annotate: cannot write %s\n", path.c_str());
    return ok;
}

struct Counts {
    int annotated = 0, faulty = 0, copied = 0;
    int marks[4] = {0, 0, 0, 0};
};

}  // namespace

int toolAnnotate(int argc, char** argv) {
    AnnotateSettings settings;
    if (!parseSettings(argc, argv, settings)) return 2;
    std::string text;
    if (!readPgnFile(settings.file.c_str(), text)) {
        fprintf(stderr, "orvek-tool annotate: cannot read %s\n", settings.file.c_str());
        return 1;
    }
    std::vector<PgnGame> games;
    PgnParser parser{text};
    for (PgnGame game; parser.readGame(game);) games.push_back(game);
    if (!toolSetup(nullptr)) return 1;
    logFileName[0] = 0;   // the tool writes no debug log
    if (setSearchThreads(settings.threads) < settings.threads) {
        fprintf(stderr, "orvek-tool annotate: only %d of %d search threads could be started\n", searchThreadCount(),
                settings.threads);
        return 1;
    }
    if (!createTableQuietly(annotateTableMb)) {
        fprintf(stderr, "orvek-tool annotate: cannot allocate the transposition table\n");
        return 1;
    }
    Output out;
    if (!openOutput(settings.out, out)) return 1;
    // The summaries go where the games do not.
    FILE* report = out.name.empty() ? stderr : stdout;
    signal(SIGINT, onInterrupt);
    signal(SIGTERM, onInterrupt);

    progress.games = (int)games.size();
    progress.ms = settings.limits.ms;
    progress.terminal = isatty(2);
    for (const PgnGame& game : games) progress.positions += (long long)game.moves.size() + 1;
    std::string note = engineNote(settings);
    Counts counts;
    for (size_t g = 0; g < games.size(); g++) {
        const PgnGame& game = games[g];
        progress.game = (int)g + 1;
        progress.gameStart = progress.done;
        std::string reason = game.error;
        int line = game.errorLine;
        GameReview review;
        bool reviewed = !reviewInterrupted && reason.empty() && reviewGame(game, settings.limits, review, reason, line, showProgress);
        progress.done = progress.gameStart + (long long)game.moves.size() + 1;
        if (reviewed) {
            std::string pgn = annotatedGame(game, review, note);
            fwrite(pgn.data(), 1, pgn.size(), out.file);
            fflush(out.file);
            endProgressLine();
            fprintf(report, "game %d: %s\n", (int)g + 1, reviewSummary(game, review).c_str());
            fflush(report);
            if (!settings.graphDir.empty()) writeGraph(graphName(settings.graphDir, (int)g + 1, game), game, review);
            counts.annotated++;
            for (int k = 0; k < 4; k++) counts.marks[k] += review.sides[0].marks[k] + review.sides[1].marks[k];
            continue;
        }
        std::string copy = copiedGame(text, game);
        fwrite(copy.data(), 1, copy.size(), out.file);
        endProgressLine();
        if (!reason.empty()) {
            fprintf(stderr, "%s:%d: %s; game %d copied unannotated\n", settings.file.c_str(), line, reason.c_str(),
                    (int)g + 1);
            counts.faulty++;
        } else {
            counts.copied++;
        }
    }
    endProgressLine();
    destroyTable();
    bool written = closeOutput(out);
    fprintf(report, "annotate: %d games, %d annotated (?! %d, ? %d, ?? %d), %d with faults copied as they were%s\n",
            (int)games.size(), counts.annotated, counts.marks[Inaccuracy], counts.marks[Mistake], counts.marks[Blunder],
            counts.faulty, reviewInterrupted ? (", interrupted: " + std::to_string(counts.copied) + " copied unannotated").c_str() : "");
    if (!written) return 1;
    if (reviewInterrupted) return 130;
    return counts.faulty ? 1 : 0;
}
