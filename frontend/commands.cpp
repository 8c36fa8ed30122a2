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
#include "frontend/log.h"
#include "frontend/state.h"
#include "platform/input.h"
#include "search/timecontrol.h"

// The leading number of a text as atol reads it, held within +-10^9 so that
// no argument can overflow what is computed from it.
static long leadingNumber(const char* text) {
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
static void logBoardValues() {
    char text[64 * 4 + 8 + 1];
    int length = 0;
    for (int s = 0; s < 64; s++) {
        length += snprintf(text + length, sizeof text - length, "%+2d", position.board[s]);
        if (s % 8 == 7) text[length++] = '\n';
    }
    text[length] = 0;
    logText(text);
}

static void printBoard() {
    for (int s = 0; s < 64; s++) {
        printf(" %2d ", position.board[s]);
        if (s % 8 == 7) printf("\n");
    }
}

// The console's "help": the commands and the move format.
static void printHelp() {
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
           "  edit                editer: # vide, c change de couleur, Ke1 place, xe2 efface,\n"
           "                      . termine\n"
           "  loadpos             charger une position d'un fichier (8/8/8/4k3/8/8/8/4K3 w)\n"
           "  analyze, exit       analyser sans jouer (. donne l'etat), finir l'analyse\n"
           "  createbook FICHIER  construire book.bin et bookc.bin d'un fichier de parties\n"
           "  help                cette aide\n"
           "  quit                quitter\n");
}

static void newGame() {
    resetPosition();
    setupPosition();
    sideToMove = White;
    frontEnd.engineToMove = false;
    frontEnd.force = false;
    frontEnd.time = defaultClockCs;
    frontEnd.otime = defaultClockCs;
}

static void loadPositionCommand() {
    printf("Entrez le nom de fichier: ");
    char name[tokenSize];
    bool loaded = readInputToken(name, sizeof name) && loadPosition(name);
    printf(loaded ? "Chargement ok." : "Chargement pas reussi.");
}

// "level MOVES BASE INCREMENT": BASE in whole minutes; the increment is
// read and ignored.
static void levelCommand() {
    char moves[tokenSize], base[tokenSize], increment[tokenSize];
    if (!readInputToken(moves, sizeof moves)) return;
    long perControl = leadingNumber(moves);
    frontEnd.movesPerControl = perControl >= 1 ? (int)perControl : 80;
    if (!readInputToken(base, sizeof base)) return;
    long minutes = leadingNumber(base);
    if (minutes < 0) minutes = 0;
    if (minutes > INT_MAX / 6000) minutes = INT_MAX / 6000;
    frontEnd.time = (int)minutes * 6000;
    readInputToken(increment, sizeof increment);
}

bool interpretCommand(const char* token, char* output) {
    output[0] = 0;
    auto is = [token](const char* word) { return strcmp(token, word) == 0; };

    if (is("quit")) {
        logBoardValues();
    } else if (is("eval")) {
        int score = evaluate();
        printf("score = %d\n", score);
        logLine("score = %d", score);
    } else if (is("board")) {
        printBoard();
    } else if (is("xboard")) {
        frontEnd.xboardMode = true;
        printf("feature done=0\n");
        logLine("Interface graphique: Winboard");
    } else if (is("new")) {
        newGame();
    } else if (is("edit")) {
        frontEnd.editMode = true;
        frontEnd.editColor = true;
        logLine("Edit.");
    } else if (is("loadpos")) {
        loadPositionCommand();
    } else if (is("analyze")) {
        frontEnd.engineToMove = true;
        frontEnd.analyzeMode = true;
        frontEnd.force = true;
        logLine("Analyse.");
    } else if (is(".")) {
        // The status request is answered by the search; between searches it
        // is a command only in analysis mode.
        return frontEnd.analyzeMode;
    } else if (is("dowhisper")) {
        frontEnd.whisper = true;
    } else if (is("nowhisper")) {
        frontEnd.whisper = false;
    } else if (is("exit")) {
        frontEnd.engineToMove = false;
        frontEnd.force = false;
        frontEnd.analyzeMode = false;
        logLine("Exit.");
    } else if (is("go")) {
        chooseLogFile();
        frontEnd.engineToMove = true;
        frontEnd.force = false;
        printf("tellics set 1 %s", bannerLine);
        printf("tellics say Hello from %s", bannerLine);
        logLine("Demarrage.");
        return false;  // the game flow goes on to the engine's reply
    } else if (is("white")) {
        sideToMove = White;
        frontEnd.engineToMove = false;
        logLine("Les blancs jouent.");
    } else if (is("black")) {
        sideToMove = Black;
        frontEnd.engineToMove = true;
        logLine("Les noirs jouent.");
    } else if (is("random")) {
    } else if (is("level")) {
        levelCommand();
    } else if (is("post")) {
        frontEnd.post = true;
    } else if (is("nopost")) {
        frontEnd.post = false;
    } else if (is("hard") || is("easy")) {
        printf("(no pondering)\n");
    } else if (is("time")) {
        readInputInt(&frontEnd.time);
        logLine("time = %d", frontEnd.time);
    } else if (is("otim")) {
        readInputInt(&frontEnd.otime);
        logLine("otime = %d", frontEnd.otime);
    } else if (is("name")) {
        char name[tokenSize];
        readInputToken(name, sizeof name);
        logLine("name = %s", name);
    } else if (is("rating")) {
        int mine = 0, opponent = 0;
        if (readInputInt(&mine)) readInputInt(&opponent);
        logLine("my rating = %d", mine);
        logLine("Opponent rating = %d", opponent);
    } else if (is("protover")) {
        double version = 0;
        readInputDouble(&version);
        printf("\nfeature myname=\"Orvek 2.2.2 by Dalquen\"\n");
        printf("feature done=1\n");
        logLine("proto version: %f\n", version);
    } else if (is("force")) {
        frontEnd.force = true;
    } else if (is("result")) {
        char rest[255];
        readInputLine(rest, sizeof rest);
    } else if (is("accepted") || is("rejected")) {
        // A GUI acknowledges each feature by name ("accepted myname"): the
        // name belongs to the acknowledgement and must not reach the move
        // input, which would answer it with an "Illegal move" line.
        char feature[tokenSize];
        readInputLine(feature, sizeof feature);
    } else if (is("done") || is("computer")) {
    } else if (is("help") && !frontEnd.xboardMode) {
        printHelp();
    } else if (is("createbook")) {
        char source[tokenSize];
        if (readInputToken(source, sizeof source)) createBook(source);
    } else {
        return false;
    }
    return true;
}
