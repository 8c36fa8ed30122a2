// The command words of the console and of the xboard protocol. Arguments are
// read as the next input tokens, so they may stand on the following line.
#include <climits>
#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "board/tables.h"
#include "book/book.h"
#include "eval/eval.h"
#include "frontend/commands.h"
#include "frontend/editor.h"
#include "frontend/gameflow.h"
#include "frontend/playstrength.h"
#include "frontend/show.h"
#include "platform/log.h"
#include "frontend/state.h"
#include "platform/input.h"
#include "platform/log.h"
#include "search/timecontrol.h"

namespace {

// The leading number of a text as atol reads it, held within +-10^9 so that
// no argument can overflow what is computed from it.
long leadingNumber(const char* text) {
    while (*text == ' ' || *text == '\t') text++;
    long sign = 1;
    if (*text == '+' || *text == '-') sign = *text++ == '-' ? -1 : 1;
    long value = 0;
    for (; *text >= '0' && *text <= '9'; text++)
        if (value < 1000000000L) value = value * 10 + (*text - '0');
    if (value > 1000000000L) value = 1000000000L;
    return sign * value;
}

// The board as one log entry: 64 values "%+2d", a line end after every eighth.
void logBoardValues() {
    char text[64 * 4 + 8 + 1];
    int length = 0;
    for (int s = 0; s < 64; s++) {
        length += snprintf(text + length, sizeof text - length, "%+2d", position.board[s]);
        if (s % 8 == 7) text[length++] = '\n';
    }
    text[length] = 0;
    logText(text);
}

void printBoard() {
    for (int s = 0; s < 64; s++) {
        printf(" %2d ", position.board[s]);
        if (s % 8 == 7) printf("\n");
    }
}

// The console's "help": the commands and the move format.
void printHelp() {
    printf("Coups: case de depart et case d'arrivee, par exemple e2e4; le roque est le\n"
           "coup du roi (e1g1); une promotion prend la lettre de la piece (e7e8q, r, b, n).\n"
           "Commandes:\n"
           "  new                 nouvelle partie\n"
           "  undo                reprendre un coup (hors du mode force, je rejoue)\n"
           "  remove              reprendre deux coups\n"
           "  force               je ne joue plus, les coups des deux camps sont entres\n"
           "  go                  je joue maintenant\n"
           "  white, black        le trait aux blancs, aux noirs (black: je joue les noirs)\n"
           "  level C M I         C coups en M minutes (l'increment I est ignore)\n"
           "  board, eval         l'echiquier, l'evaluation de la position\n"
           "  show                l'echiquier en diagramme; show on, show off: apres chacun\n"
           "                      de mes coups, ou plus\n"
           "  strength N          jouer a la force de N Elo (800 a 1850); strength off:\n"
           "                      a pleine force\n"
           "  edit                editer: # vide, c change de couleur, Ke1 place, xe2 efface,\n"
           "                      . termine\n"
           "  loadpos             charger une position d'un fichier (8/8/8/4k3/8/8/8/4K3 w)\n"
           "  analyze, exit       analyser sans jouer (. donne l'etat), finir l'analyse\n"
           "  createbook FICHIER  construire book.bin et bookc.bin d'un fichier de parties\n"
           "  help                cette aide\n"
           "  quit                quitter\n"
           "Au lancement, -threads N: chercher avec N fils d'execution (1 a 1024).\n");
}

void newGame() {
    resetPosition();
    setupPosition();
    sideToMove = White;
    frontEnd.engineToMove = false;
    frontEnd.force = false;
    frontEnd.time = defaultClockCs;
    frontEnd.otime = defaultClockCs;
}

bool loadposCommand() {
    printf("Entrez le nom de fichier: ");
    char name[tokenSize];
    bool loaded = readInputToken(name, sizeof name) && loadPosition(name);
    printf(loaded ? "Chargement ok." : "Chargement pas reussi.");
    return true;
}

// "level MOVES BASE INCREMENT": BASE in whole minutes; the increment is
// read and ignored.
bool levelCommand() {
    char moves[tokenSize], base[tokenSize], increment[tokenSize];
    if (!readInputToken(moves, sizeof moves)) return true;
    long perControl = leadingNumber(moves);
    frontEnd.movesPerControl = perControl >= 1 ? (int)perControl : defaultMovesPerControl;
    if (!readInputToken(base, sizeof base)) return true;
    long minutes = leadingNumber(base);
    if (minutes < 0) minutes = 0;
    if (minutes > INT_MAX / 6000) minutes = INT_MAX / 6000;
    frontEnd.time = (int)minutes * 6000;
    readInputToken(increment, sizeof increment);
    return true;
}

// Each command's work; the result is whether the token counts as a handled
// command (false lets the game flow go on with it).
bool quitCommand() {
    logBoardValues();
    return true;
}

bool evalCommand() {
    int score = evaluate();
    printf("score = %d\n", score);
    logLine("score = %d", score);
    return true;
}

bool boardCommand() {
    printBoard();
    return true;
}

bool xboardCommand() {
    frontEnd.xboardMode = true;
    printf("feature done=0\n");
    logLine("Interface graphique: Winboard");
    return true;
}

bool newCommand() {
    newGame();
    return true;
}

bool editCommand() {
    frontEnd.editMode = true;
    frontEnd.editColor = true;
    logLine("Edit.");
    return true;
}

bool analyzeCommand() {
    frontEnd.engineToMove = true;
    frontEnd.analyzeMode = true;
    frontEnd.force = true;
    logLine("Analyse.");
    return true;
}

// The status request is answered by the search; between searches it is a
// command only in analysis mode.
bool statusCommand() { return frontEnd.analyzeMode; }

bool dowhisperCommand() {
    frontEnd.whisper = true;
    return true;
}

bool nowhisperCommand() {
    frontEnd.whisper = false;
    return true;
}

bool exitCommand() {
    frontEnd.engineToMove = false;
    frontEnd.force = false;
    frontEnd.analyzeMode = false;
    logLine("Exit.");
    return true;
}

bool goNowCommand() {
    chooseLogFile();
    frontEnd.engineToMove = true;
    frontEnd.force = false;
    printf("tellics set 1 %s", bannerLine);
    printf("tellics say Hello from %s", bannerLine);
    logLine("Demarrage.");
    return false;  // the game flow goes on to the engine's reply
}

bool whiteCommand() {
    sideToMove = White;
    frontEnd.engineToMove = false;
    logLine("Les blancs jouent.");
    return true;
}

bool blackCommand() {
    sideToMove = Black;
    frontEnd.engineToMove = true;
    logLine("Les noirs jouent.");
    return true;
}

// Accepted and ignored: "random", "done", "computer".
bool ignoredCommand() { return true; }

bool postCommand() {
    frontEnd.post = true;
    return true;
}

bool nopostCommand() {
    frontEnd.post = false;
    return true;
}

bool ponderCommand() {
    printf("(no pondering)\n");
    return true;
}

bool timeCommand() {
    readInputInt(&frontEnd.time);
    logLine("time = %d", frontEnd.time);
    return true;
}

bool otimCommand() {
    readInputInt(&frontEnd.otime);
    logLine("otime = %d", frontEnd.otime);
    return true;
}

bool nameCommand() {
    char name[tokenSize];
    readInputToken(name, sizeof name);
    logLine("name = %s", name);
    return true;
}

bool ratingCommand() {
    int mine = 0, opponent = 0;
    if (readInputInt(&mine)) readInputInt(&opponent);
    logLine("my rating = %d", mine);
    logLine("Opponent rating = %d", opponent);
    return true;
}

bool protoverCommand() {
    double version = 0;
    readInputDouble(&version);
    printf("\nfeature myname=\"Orvek 2.2.2 by Dalquen\"\n");
    printf("feature done=1\n");
    logLine("proto version: %f\n", version);
    return true;
}

bool forceCommand() {
    frontEnd.force = true;
    return true;
}

bool resultCommand() {
    char rest[255];
    readInputLine(rest, sizeof rest);
    return true;
}

// A GUI acknowledges each feature by name ("accepted myname"): the name
// belongs to the acknowledgement and must not reach the move input, which
// would answer it with an "Illegal move" line.
bool featureReplyCommand() {
    char feature[tokenSize];
    readInputLine(feature, sizeof feature);
    return true;
}

// The console's help; under a GUI "help" is no command.
bool helpCommand() {
    if (frontEnd.xboardMode) return false;
    printHelp();
    return true;
}

bool createbookCommand() {
    char source[tokenSize];
    if (readInputToken(source, sizeof source)) createBook(source);
    // The reader leaves its last game on the board, its moves made from
    // ply 0 on, so index 1 of the en-passant arrays holds its first move's
    // square, which the game must not offer.
    restoreEnPassantFromHistory();
    return true;
}

struct Command {
    const char* name;
    bool (*run)();
};

const Command commands[] = {
    {"quit", quitCommand},
    {"eval", evalCommand},
    {"board", boardCommand},
    {"xboard", xboardCommand},
    {"new", newCommand},
    {"edit", editCommand},
    {"loadpos", loadposCommand},
    {"analyze", analyzeCommand},
    {".", statusCommand},
    {"dowhisper", dowhisperCommand},
    {"nowhisper", nowhisperCommand},
    {"exit", exitCommand},
    {"go", goNowCommand},
    {"white", whiteCommand},
    {"black", blackCommand},
    {"random", ignoredCommand},
    {"level", levelCommand},
    {"post", postCommand},
    {"nopost", nopostCommand},
    {"hard", ponderCommand},
    {"easy", ponderCommand},
    {"time", timeCommand},
    {"otim", otimCommand},
    {"name", nameCommand},
    {"rating", ratingCommand},
    {"protover", protoverCommand},
    {"force", forceCommand},
    {"result", resultCommand},
    {"accepted", featureReplyCommand},
    {"rejected", featureReplyCommand},
    {"done", ignoredCommand},
    {"computer", ignoredCommand},
    {"help", helpCommand},
    {"createbook", createbookCommand},
    {"show", showCommand},
    {"strength", strengthCommand},
};

}  // namespace

bool interpretCommand(const char* token, char* output) {
    output[0] = 0;
    for (const Command& command : commands)
        if (strcmp(token, command.name) == 0) return command.run();
    return false;
}
