// The board in the debug log: one line per row, a8 first, each man as its
// signed piece code.
#include "frontend/boardlog.h"

#include <cstdio>

#include "board/position.h"
#include "platform/log.h"

void logBoard() {
    for (int row = 0; row < 8; row++) {
        char line[32];
        int length = 0;
        for (int file = 0; file < 8; file++)
            length += snprintf(line + length, sizeof line - length, "%2d ", position.board[row * 8 + file]);
        logText(line);
    }
}
