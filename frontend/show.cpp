// The readable board of the console. Upper case for White's men, lower case
// for Black's, "." for an empty square; rank 8 on top as seen from White.
#include "frontend/show.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "platform/log.h"
#include "frontend/state.h"
#include "platform/input.h"

// Draws the board as text, at once for a bare "show" or, while this flag is set, after an engine
// move. showCommand either prints or switches the flag; handleInputToken calls showAfterEngineMove
// once the move is out. Neither draws in xboard mode.
bool showAfterMoves = false;

namespace {

const char letters[] = ".pnbrqk";

// The sign of a piece code is its colour and its size the index into letters: 2 gives 'N', -2
// gives 'n', 0 the '.'.
char squareLetter(int square) {
    int piece = position.board[square];
    char letter = letters[piece < 0 ? -piece : piece];
    return piece > 0 ? (char)toupper(letter) : letter;
}

void lastMoveText(char* text) {
    // At ply 0 no move has been played, and ply - 1 would index before the history.
    if (position.ply <= 0) {
        strcpy(text, "aucun");
        return;
    }
    moveText(position.moveHistory[position.ply - 1].move, text, true);
}

// The argument on the rest of the line, without the blanks around it.
void restOfLine(char* word, int size) {
    char line[tokenSize];
    // Reading the line, not the next token, lets a bare "show" yield an empty word instead of
    // taking the following command as its argument.
    if (!readInputLine(line, sizeof line)) line[0] = 0;
    char* start = line;
    while (*start && isspace((unsigned char)*start)) start++;
    char* end = start + strlen(start);
    while (end > start && isspace((unsigned char)end[-1])) *--end = 0;
    snprintf(word, size, "%s", start);
}

}  // namespace

void printDiagram() {
    printf("  +-----------------+\n");
    for (int rank = 8; rank >= 1; rank--) {
        printf("%d |", rank);
        // Square 0 is a8: rank 8 covers 0 to 7, rank 1 starts at (8 - 1) * 8 = 56.
        for (int file = 0; file < 8; file++) printf(" %c", squareLetter((8 - rank) * 8 + file));
        printf(" |\n");
    }
    printf("  +-----------------+\n");
    printf("    a b c d e f g h\n");
    char last[8];
    lastMoveText(last);
    printf("Trait aux %s. Dernier coup: %s\n", sideToMove == White ? "blancs" : "noirs", last);
}

bool showCommand() {
    if (frontEnd.xboardMode) return false;
    char word[tokenSize];
    restOfLine(word, sizeof word);
    if (word[0] == 0) {
        printDiagram();
    } else if (strcmp(word, "on") == 0 || strcmp(word, "off") == 0) {
        showAfterMoves = strcmp(word, "on") == 0;
        printf("Diagramme apres chaque coup: %s.", showAfterMoves ? "oui" : "non");
        logLine("show %s", word);
    } else {
        printf("Commande show: on, off ou rien, pas '%s'.", word);
    }
    return true;
}

void showAfterEngineMove() {
    if (showAfterMoves && !frontEnd.xboardMode) printDiagram();
}
