// pgn2book: turns PGN files into the plain game text that "createbook"
// reads: one "[" per game followed by its SAN moves. Tags, comments,
// variations, NAGs, move numbers, results and move annotations are dropped;
// castling written with zeros becomes O-O.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tools/pgnread.h"
#include "tools/tool.h"

namespace {

struct Pgn2bookOptions {
    int plies = 0;  // 0 = whole games
    bool dedupe = false;
    std::vector<const char*> files;
};

// The figures overlap: a game without moves counts in games alone, and a cut game is still written
// up to its cut, so it can count in both cut and written.
struct Pgn2bookCounts {
    int games = 0, written = 0, duplicates = 0, cut = 0;
};

// The 0x1f separator keeps neighbouring fields apart: "ab" then "c" differs from "a" then "bc".
// Moves can end in a space because the parser ends a symbol at white space. The result is left
// out, so two copies that differ only there are duplicates. Moves are compared in full, before
// --plies shortens them.
std::string gameIdentity(const PgnGame& game) {
    std::string id = game.event + '\x1f' + game.date + '\x1f' + game.round + '\x1f' + game.white + '\x1f' +
                     game.black + '\x1f';
    for (const std::string& move : game.moves) id += move + ' ';
    return id;
}

void writeGame(const PgnGame& game, int plies) {
    size_t n = game.moves.size();
    // A limit of 0, or one beyond the end of the game, leaves every move in.
    if (plies > 0 && (size_t)plies < n) n = (size_t)plies;
    fputs("[\n", stdout);
    size_t lineLength = 0;
    for (size_t i = 0; i < n; i++) {
        // The 1 is the space before the move: at length 74, "Nf3" makes 78 and stays, while "Nxf3"
        // makes 79 and starts a new line. An empty line takes its move without this test.
        if (lineLength > 0 && lineLength + 1 + game.moves[i].size() > 78) {
            fputc('\n', stdout);
            lineLength = 0;
        } else if (lineLength > 0) {
            fputc(' ', stdout);
            lineLength++;
        }
        fputs(game.moves[i].c_str(), stdout);
        lineLength += game.moves[i].size();
    }
    fputc('\n', stdout);
}

bool parseOptions(int argc, char** argv, Pgn2bookOptions& options) {
    for (int i = 0; i < argc; i++) {
        if (strcmp(argv[i], "--dedupe") == 0) {
            options.dedupe = true;
        } else if (strcmp(argv[i], "--plies") == 0) {
            char* end = nullptr;
            // When "--plies" is the last argument, end stays null and plies is 0. The range test
            // below must therefore come before *end is read.
            long plies = i + 1 < argc ? strtol(argv[i + 1], &end, 10) : 0;
            if (plies <= 0 || plies > 100000 || *end) return false;
            options.plies = (int)plies;
            i++;
        } else if (argv[i][0] == '-' && argv[i][1]) {
            // A lone "-" does not get here; it is taken as a file name.
            return false;
        } else {
            options.files.push_back(argv[i]);
        }
    }
    return !options.files.empty();
}

}  // namespace

int toolPgn2book(int argc, char** argv) {
    Pgn2bookOptions options;
    if (!parseOptions(argc, argv, options)) {
        fprintf(stderr, "usage: orvek-tool pgn2book [--plies N] [--dedupe] IN.pgn [MORE.pgn ...] > OUT.txt\n");
        return 2;
    }
    // Lives across all input files, so --dedupe also drops a game repeated in a later file.
    std::set<std::string> seen;
    Pgn2bookCounts counts;
    for (const char* name : options.files) {
        std::string text;
        if (!readPgnFile(name, text)) {
            fprintf(stderr, "pgn2book: cannot read %s\n", name);
            return 1;
        }
        // The parser keeps a reference to text, not a copy, so text must outlive it and stay
        // unchanged while games are read.
        PgnParser parser{text};
        PgnGame game;
        while (parser.readGame(game)) {
            counts.games++;
            // Counted before the empty test, so a game cut at its very first move still shows in
            // the report.
            if (game.cut) counts.cut++;
            if (game.moves.empty()) continue;
            // insert() gives false in second when the identity is already there. Without --dedupe
            // it is not called and the set stays empty.
            if (options.dedupe && !seen.insert(gameIdentity(game)).second) {
                counts.duplicates++;
                continue;
            }
            writeGame(game, options.plies);
            counts.written++;
        }
    }
    // Output is buffered, so a full disk may show only at the flush; ferror also catches a failure
    // from an earlier write.
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "pgn2book: cannot write the output\n");
        return 1;
    }
    fprintf(stderr, "pgn2book: %d games read, %d written, %d duplicates dropped, %d cut at an unreadable move\n",
            counts.games, counts.written, counts.duplicates, counts.cut);
    return 0;
}
