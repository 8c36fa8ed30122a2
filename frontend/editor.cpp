// Setting up a position by hand (the board editor of edit mode) or from a
// file holding the first two fields of a FEN record ("loadpos").
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/position.h"
#include "board/tables.h"
#include "frontend/editor.h"
#include "frontend/state.h"

static const char pieceLetters[] = "PNBRQK";

// Type 1..6 of a piece letter of "PNBRQK", 0 for anything else.
static int pieceType(int letter) {
    for (int t = 0; t < 6; t++)
        if (pieceLetters[t] == letter) return t + 1;
    return 0;
}

// One king per side and no pawn on the first or last rank: the move
// generator and the search rely on both.
static bool boardIsSane(const int8_t* board) {
    int whiteKings = 0, blackKings = 0;
    for (int s = 0; s < 64; s++) {
        if (board[s] == King) whiteKings++;
        if (board[s] == -King) blackKings++;
        bool edgeRow = s < 8 || s >= 56;
        if (edgeRow && (board[s] == Pawn || board[s] == -Pawn)) return false;
    }
    return whiteKings == 1 && blackKings == 1;
}

bool positionIsSane() {
    if (!boardIsSane(position.board)) return false;
    // The side that has just moved cannot be in check: its king could be taken.
    return !inCheck(1 - sideToMove);
}

// Rebuilds every derived field from the board alone. The game history does
// not lead to a hand-made position, so it starts afresh at ply 0.
static void setupFromBoard(const int8_t* board) {
    int8_t placement[64];
    memcpy(placement, board, sizeof placement);
    clearPosition();
    memcpy(position.board, placement, sizeof placement);
    setupPosition();
}

void editToken(const char* token, char* output) {
    output[0] = 0;
    if (strcmp(token, "c") == 0) {
        frontEnd.editColor = !frontEnd.editColor;
    } else if (strcmp(token, "#") == 0) {
        clearPosition();
    } else if (strcmp(token, ".") == 0) {
        frontEnd.editMode = false;
        setupFromBoard(position.board);
    } else if (strlen(token) == 3 && token[1] >= 'a' && token[1] <= 'h' && token[2] >= '1' &&
               token[2] <= '8') {
        int square = (7 - (token[2] - '1')) * 8 + (token[1] - 'a');
        int type = pieceType(token[0]);
        if (token[0] == 'x')
            position.board[square] = 0;
        else if (type != 0)
            position.board[square] = (int8_t)(frontEnd.editColor ? type : -type);
    }
}

bool loadPosition(const char* fileName) {
    FILE* file = fopen(fileName, "rb");
    if (!file) return false;
    // Read into a scratch board: a failed load leaves the game as it was.
    int8_t board[64] = {0};
    int square = 0;
    int c;
    while ((c = fgetc(file)) != EOF && c != ' ') {
        if (c >= '0' && c <= '9') {
            square += c - '0';
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            bool white = c <= 'Z';
            int type = pieceType(white ? c : c - 'a' + 'A');
            if (type == 0) {
                fclose(file);
                return false;
            }
            if (square < 64) board[square] = (int8_t)(white ? type : -type);
            square++;
        } else if (c == '/') {
            square = (square + 7) / 8 * 8;
        }
        if (square > 64) square = 64;  // past h1 nothing more is written
    }
    int sideChar = c == EOF ? EOF : fgetc(file);
    fclose(file);
    if (sideChar != 'w' && sideChar != 'b') return false;
    if (!boardIsSane(board)) return false;
    setupFromBoard(board);
    sideToMove = sideChar == 'w' ? White : Black;
    return true;
}
