// Common preparation of the developer tool's commands.
#include <cstdio>

#include "board/fen.h"
#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"
#include "tools/tool.h"

bool toolSetup(const char* fen) {
    // The generator runs on: a second generateKeys() would give other keys.
    static bool prepared = false;
    if (!prepared) {
        buildHighBit16();
        generateKeys();
        prepared = true;
    }
    if (!fen) {
        resetPosition();
        setupPosition();
        sideToMove = White;
        return true;
    }
    char error[128];
    if (loadFen(fen, error)) return true;
    fprintf(stderr, "orvek-tool: %s\n", error);
    return false;
}

std::string joinArguments(int argc, char** argv) {
    std::string text;
    for (int i = 0; i < argc; i++) {
        if (i) text += ' ';
        text += argv[i];
    }
    return text;
}
