// Reading PGN: the games of a text with their tags, result and moves in
// order (SAN as written, with annotations dropped).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct PgnGame {
    std::string event, date, round, white, black;
    std::vector<std::string> moves;
    std::string result;   // "1-0", "0-1", "1/2-1/2", or "*" / empty when unknown
    bool cut = false;  // an unreadable move ended the usable move list
};

// Reads a whole file into text (a UTF-8 byte order mark removed); false
// when it cannot be read.
bool readPgnFile(const char* name, std::string& text);

// Reads the games of one PGN text in order.
struct PgnParser {
    const std::string& text;
    size_t at = 0;

    // Reads the next game; false at the end of the text.
    bool readGame(PgnGame& game);

private:
    int peek() const { return at < text.size() ? (unsigned char)text[at] : EOF; }
    int next() { return at < text.size() ? (unsigned char)text[at++] : EOF; }
    void skipLine();
    void skipComment();
    void skipVariation();
    std::string readQuoted();
    void readTag(PgnGame& game);
};
