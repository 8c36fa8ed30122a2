// Dispatch of the developer tool's commands.
#include <cstdio>
#include <cstring>

#include "tools/tool.h"

namespace {

// Finds the first argument in a table of commands and runs the matching function on the arguments
// after the name. The -search and -weights pairs are taken out beforehand, so a command sees only
// what is left, and its return value becomes the exit code. A missing or unknown command or a bad
// option ends with 2.
struct ToolCommand {
    const char* name;
    int (*run)(int, char**);
    const char* usage;
};

const ToolCommand commands[] = {
    {"perft", toolPerft, "perft DEPTH [FEN]      leaf counts of the legal move tree (--chess960 first: Chess960)"},
    {"eval", toolEval, "eval [FEN]             static evaluation, term by term"},
    {"search", toolSearch, "search DEPTH [FEN]     search to a fixed depth"},
    {"bench", toolBench, "bench [DEPTH]          search signature and speed"},
    {"epd", toolEpd, "epd FILE [--ms N | --depth D] [--engine CMD]   run an EPD test suite"},
    {"pgn2book", toolPgn2book, "pgn2book IN.pgn        PGN to the createbook game text"},
    {"bookinfo", toolBookinfo, "bookinfo BOOK [FEN]    check a book.bin and list book moves"},
    {"tables", toolTables, "tables                 checksums of the keys and attack tables"},
    {"tune", toolTune, "tune GAMES.pgn...      fit the evaluation's weights to game results"},
    {"annotate", toolAnnotate, "annotate GAMES.pgn [-o OUT.pgn] [--ms N | --depth D] [--graph DIR]   review games"},
    {"wdlfit", toolWdlfit, "wdlfit GAMES.pgn...    fit the win/draw/loss odds to game results"},
};

void printUsage() {
    fprintf(stderr, "usage: orvek-tool COMMAND [ARGS] [-search classic|full] [-weights classic|tuned|net]\n");
    for (const ToolCommand& c : commands) fprintf(stderr, "  %s\n", c.usage);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage();
        return 2;
    }
    for (const ToolCommand& c : commands) {
        if (strcmp(argv[1], c.name) != 0) continue;
        // Both calls compact argv + 2 in place: "search 4 -search full" leaves rest = 1 and just
        // "4". This one runs even without a -search, as it also sets the profile's weights, and
        // its -1 skips the second call.
        int rest = takeSearchOption(argc - 2, argv + 2);
        if (rest >= 0) rest = takeWeightsOption(rest, argv + 2);
        return rest < 0 ? 2 : c.run(rest, argv + 2);
    }
    fprintf(stderr, "orvek-tool: unknown command '%s'\n", argv[1]);
    printUsage();
    return 2;
}
